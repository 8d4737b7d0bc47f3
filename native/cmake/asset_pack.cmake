# The page assets and the default window icon, packed into quillon_app_config
# at build time by tools/asset_pack. The packer runs on the build machine: a
# cross-build builds it apart, with the build machine's own compiler.

if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(ASSET_PACK_DIR "${CMAKE_BINARY_DIR}/asset_pack_host")
  set(ASSET_PACK "${ASSET_PACK_DIR}/asset_pack")
  ExternalProject_Add(asset_pack_host
    SOURCE_DIR "${PROJECT_SOURCE_DIR}/tools/asset_pack"
    BINARY_DIR "${ASSET_PACK_DIR}"
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS "${ASSET_PACK}")
  set(ASSET_PACK_DEPENDS asset_pack_host "${ASSET_PACK}")
else()
  add_subdirectory("${PROJECT_SOURCE_DIR}/tools/asset_pack" "${CMAKE_BINARY_DIR}/asset_pack")
  set(ASSET_PACK "$<TARGET_FILE:asset_pack>")
  set(ASSET_PACK_DEPENDS asset_pack)
endif()

# The pages live beside the native program. Until the logo and the icon file
# exist, the tray picture stands in for both (nothing is written to the tree).
set(PAGES_DIR "${PROJECT_SOURCE_DIR}/../src")
set(LOGO_FILE "${PAGES_DIR}/logo.png")
if(NOT EXISTS "${LOGO_FILE}")
  message(WARNING "src/logo.png is missing: the tray picture stands in for the logo")
  set(LOGO_FILE "${PROJECT_SOURCE_DIR}/windows/tray_vi.png")
endif()
set(ICON_FILE "${PROJECT_SOURCE_DIR}/windows/quillon.ico")
if(NOT EXISTS "${ICON_FILE}")
  message(WARNING "windows/quillon.ico is missing: the tray picture stands in for the window icon")
  set(ICON_FILE "${PROJECT_SOURCE_DIR}/windows/tray_vi.png")
endif()

set(PAGE_ASSETS
  "/index.html=${PAGES_DIR}/index.html"
  "/main.js=${PAGES_DIR}/main.js"
  "/styles.css=${PAGES_DIR}/styles.css"
  "/osd.html=${PAGES_DIR}/osd.html"
  "/logo.png=${LOGO_FILE}"
  "/favicon.ico=${ICON_FILE}")
# What the tests compare the served assets with.
set(QUILLON_PAGE_ASSETS "${PAGE_ASSETS}" CACHE INTERNAL "")
set(page_asset_files ${PAGE_ASSETS})
list(TRANSFORM page_asset_files REPLACE "^[^=]*=" "")

set(assets_cpp "${CMAKE_CURRENT_BINARY_DIR}/embedded_assets.cpp")
add_custom_command(OUTPUT "${assets_cpp}"
  COMMAND ${ASSET_PACK} assets "${assets_cpp}" app_config/app_config.h ${PAGE_ASSETS}
  DEPENDS ${ASSET_PACK_DEPENDS} ${page_asset_files}
  VERBATIM)
set(icon_cpp "${CMAKE_CURRENT_BINARY_DIR}/default_window_icon.cpp")
add_custom_command(OUTPUT "${icon_cpp}"
  COMMAND ${ASSET_PACK} icon "${icon_cpp}" app_config/app_config.h "${ICON_FILE}"
  DEPENDS ${ASSET_PACK_DEPENDS} "${ICON_FILE}"
  VERBATIM)
target_sources(quillon_app_config PRIVATE "${assets_cpp}" "${icon_cpp}")

# The page bridge, kept as a script beside the pages; the host writes each
# page's window token into it, so it is packed as plain bytes.
include("${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake")
quillon_embed_files(quillon_app_config
  OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/native_bridge_script.cpp"
  HEADER app_config/native_bridge.h
  FILES "${PAGES_DIR}/bridge.js"
  FUNCTIONS native_bridge_script_bytes)

# The host replaces the bridge's window-token placeholder, which the pages'
# shared facts name and the script carries.
include("${PROJECT_SOURCE_DIR}/cmake/page_facts.cmake")
quillon_bridge_window_token("${PAGES_DIR}/page_facts.json" "${PAGES_DIR}/bridge.js" BRIDGE_WINDOW_TOKEN)
configure_file(app_config/bridge_token.h.in "${CMAKE_CURRENT_BINARY_DIR}/generated/app_config/bridge_token.h" @ONLY)
