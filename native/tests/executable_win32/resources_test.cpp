// The built program as Windows sees it: a program without a console window,
// with its version, its nine-image icon and its manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app_config/version.h"

namespace {

// Resource types by number (the RT_ names are narrow-text only).
const LPCWSTR ICON_IMAGE = MAKEINTRESOURCEW(3);
// Resource types are passed as wide integer names here, since the resources are found with the
// wide-text functions.
const LPCWSTR ICON_GROUP = MAKEINTRESOURCEW(14);
const LPCWSTR MANIFEST = MAKEINTRESOURCEW(24);

// The build gives the program's path in Unix form; Wine reaches it through Z:.
std::wstring program_path() {
    std::string path = QUILLON_PROGRAM;
    if (!path.empty() && path.front() == '/') path = "Z:" + path;
    // Each byte becomes one wide character, so only an ASCII path survives this widening
    // unchanged.
    return std::wstring(path.begin(), path.end());
}

// Loads the built program once per test and hands its raw resource bytes and headers to the tests.
// The module handle is freed in TearDown.
class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override {
        module =
            LoadLibraryExW(program_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        // A failed ASSERT in SetUp ends the test before its body runs, so the test bodies can use
        // module without checking it.
        ASSERT_NE(module, nullptr) << "cannot load " << QUILLON_PROGRAM << " (error " << GetLastError() << ")";
    }
    void TearDown() override {
        // The guard covers a SetUp whose load failed and left module null.
        if (module) FreeLibrary(module);
    }

    // Returns the resource's bytes as a string, or an empty string when the resource is missing or
    // cannot be locked. A missing resource therefore shows up in the tests as a size or search
    // mismatch rather than a crash.
    std::string resource(LPCWSTR type, LPCWSTR name) const {
        HRSRC found = FindResourceW(module, name, type);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module, found);
        const auto* bytes = static_cast<const char*>(LockResource(loaded));
        return bytes ? std::string(bytes, SizeofResource(module, found)) : std::string();
    }

    HMODULE module = nullptr;
};

TEST_F(ProgramResources, VersionNamesTheProgram) {
    const std::wstring path = program_path();
    DWORD ignored = 0;
    // The size call returns 0 when the program has no version resource, which the next assertion
    // catches.
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

    struct Expected {
        const wchar_t* key;
        const wchar_t* text;
    };
    for (const Expected& expected :
         {Expected{L"CompanyName", L"quillon"}, Expected{L"FileDescription", L"Quillon"},
          Expected{L"ProductName", L"Quillon"}, Expected{L"FileVersion", L"" QUILLON_VERSION_TEXT},
          Expected{L"ProductVersion", L"" QUILLON_VERSION_TEXT}}) {
        void* value = nullptr;
        UINT length = 0;
        // Each name is looked up in the string table of one fixed language and code-page block, so
        // the program's strings must sit in that block.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + expected.key;
        ASSERT_TRUE(VerQueryValueW(info.data(), query.c_str(), &value, &length))
            << std::string(query.begin(), query.end());
        // VerQueryValueW leaves value pointing at the null-terminated text inside info, so info
        // must outlive this comparison.
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), expected.text);
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Major and minor in the high word, patch and 0 in the low one.
    constexpr DWORD high = (QUILLON_VERSION_MAJOR << 16) | QUILLON_VERSION_MINOR;
    // For version 1.2.3, high is 0x00010002 and low is 0x00030000.
    constexpr DWORD low = QUILLON_VERSION_PATCH << 16;
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

#pragma pack(push, 2)
// Mirrors one entry of the icon group data. Packing to 2 makes it 14 bytes, the entry size the
// group data uses; default alignment would pad it to 16.
struct IconGroupEntry {
    BYTE width;  // 0 is 256
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bits_per_pixel;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST_F(ProgramResources, IconGroupHoldsTheNineSizes) {
    const std::string group = resource(ICON_GROUP, MAKEINTRESOURCEW(32512));
    ASSERT_GE(group.size(), 6u);
    WORD count = 0;
    // The count is the third WORD of the 6-byte group header. memcpy reads it without assuming the
    // bytes are aligned.
    std::memcpy(&count, group.data() + 4, sizeof(count));
    ASSERT_EQ(count, 9);
    // Nine entries of 14 bytes after the 6-byte header make 132 bytes. Any trailing or missing
    // bytes fail here.
    ASSERT_EQ(group.size(), 6 + count * sizeof(IconGroupEntry));
    const std::array<int, 9> sizes = {16, 20, 24, 32, 40, 48, 64, 128, 256};
    for (int i = 0; i < count; ++i) {
        IconGroupEntry entry{};
        std::memcpy(&entry, group.data() + 6 + i * sizeof(IconGroupEntry), sizeof(entry));
        const int width = entry.width == 0 ? 256 : entry.width;
        const int height = entry.height == 0 ? 256 : entry.height;
        // Entries must come in ascending size order, matching the sizes array index by index.
        EXPECT_EQ(width, sizes[i]);
        EXPECT_EQ(height, sizes[i]);
        EXPECT_EQ(entry.bits_per_pixel, 32);
        // A missing image reads as 0 bytes, so this also checks that each image the group names
        // exists.
        EXPECT_EQ(resource(ICON_IMAGE, MAKEINTRESOURCEW(entry.id)).size(), entry.bytes) << "image " << width;
    }
}

TEST_F(ProgramResources, ManifestAsksForCommonControlsSix) {
    const std::string manifest = resource(MANIFEST, MAKEINTRESOURCEW(1));
    // The manifest is searched as plain text, so its quoting and spelling must match exactly.
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\""), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos) << manifest;
}

TEST_F(ProgramResources, RunsWithoutAConsoleWindow) {
    const auto* dos =
        reinterpret_cast<const IMAGE_DOS_HEADER*>(reinterpret_cast<std::uintptr_t>(module) & ~std::uintptr_t{3});
    ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
    // e_lfanew is the byte offset from the DOS header to the NT headers.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(dos) + dos->e_lfanew);
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

}  // namespace
