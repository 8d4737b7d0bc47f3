#include "keyboard_side.h"

namespace quillon {
namespace {

TEST_F(KeyboardSideTest, TelexSentence) {
    start(settings_with(InputMethod::Telex));
    EXPECT_EQ(type("Xin chaof cacs banj. Tooi laf nguowif Vieetj Nam."),
              "Xin chào các bạn. Tôi là người Việt Nam.");
    EXPECT_TRUE(desk.keys_left_down().empty());
}

}  // namespace
}  // namespace quillon
