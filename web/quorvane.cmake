# Quorvane for a browser page, included by the top-level CMakeLists.txt under emcmake. The system
# and the platform's window, device and D3DX parts are the desktop's; the host is the web host
# (platform/host_web/, with host/'s SDL event translation, key map and clocks), the device runs
# on WebGL 2, and D3DX finds its faces among the preloaded files instead of asking fontconfig.
# scripts/web passes the wasm builds of SDL2, libjpeg-turbo and FreeType in CMAKE_FIND_ROOT_PATH.
set(QV_SITE_DIR "${CMAKE_BINARY_DIR}/site" CACHE PATH "Folder of the page")
set(QV_FONT_DIR "/usr/share/fonts/truetype/liberation2" CACHE PATH "Liberation fonts")

find_package(SDL2 CONFIG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)

qv_platform_library(quorvane_crt crt)
qv_platform_library(quorvane_hooks hooks)
qv_platform_library(quorvane_host_web host_web
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/host/host_clock.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/host/host_events.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/host/host_keys.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/host/host_keymap.cpp)
qv_platform_library(quorvane_win32 win32)
qv_platform_library(quorvane_d3d8 d3d8)
qv_platform_library(quorvane_d3dx d3dx)
target_link_libraries(quorvane_host_web PRIVATE quorvane_hooks SDL2::SDL2-static)
target_link_libraries(quorvane_win32 PRIVATE quorvane_host_web quorvane_hooks)
target_link_libraries(quorvane_d3d8 PRIVATE quorvane_win32 quorvane_host_web quorvane_hooks)
target_link_libraries(quorvane_d3dx PRIVATE quorvane_d3d8 quorvane_win32 quorvane_hooks
  Freetype::Freetype JPEG::JPEG)

file(GLOB QV_SYSTEM_SOURCES CONFIGURE_DEPENDS app/*.cpp display/*.cpp scene/*.cpp overlay/*.cpp)
add_library(quorvane_system STATIC ${QV_SYSTEM_SOURCES})
target_include_directories(quorvane_system PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvane_system PUBLIC quorvane_crt quorvane_win32 quorvane_d3d8
  quorvane_d3dx quorvane_host_web quorvane_hooks)

# The program's files as the desktop's working folder has them, and the face its text uses (see
# platform/d3dx/font_match_web.cpp).
set(QV_WEB_FILES
  "${CMAKE_CURRENT_SOURCE_DIR}/data/init.txt@/data/init.txt"
  "${CMAKE_CURRENT_SOURCE_DIR}/data/mars.JPG@/data/mars.JPG")
set(QV_WEB_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/data/init.txt;${CMAKE_CURRENT_SOURCE_DIR}/data/mars.JPG")
foreach(style Bold)
  list(APPEND QV_WEB_FILES
    "${QV_FONT_DIR}/LiberationSans-${style}.ttf@/fonts/LiberationSans-${style}.ttf")
  list(APPEND QV_WEB_DEPENDS "${QV_FONT_DIR}/LiberationSans-${style}.ttf")
endforeach()
set(QV_WEB_PRELOAD "")
foreach(file ${QV_WEB_FILES})
  list(APPEND QV_WEB_PRELOAD "SHELL:--preload-file ${file}")
endforeach()

add_executable(quorvane platform/host_web/web_main.cpp)
target_link_libraries(quorvane PRIVATE quorvane_system)
# Asyncify lets the system's loop yield inside its event poll; the poll is reached by direct
# calls only, so indirect calls need no instrumenting. The page is our own (web/index.html),
# so the output is .js. Memory starts at address 0 in wasm, where Windows never maps any: data
# goes above 64 KiB, so that IS_INTRESOURCE tells a name from a resource number there too.
# The device uses WebGL 2 alone: enabling every extension the browser offers, emscripten's
# default, costs start-up a few tens of milliseconds for nothing.
target_link_options(quorvane PRIVATE
  -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sGLOBAL_BASE=65536
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
  ${QV_WEB_PRELOAD})
set_target_properties(quorvane PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${QV_SITE_DIR}"
  LINK_DEPENDS "${QV_WEB_DEPENDS}")
configure_file(web/index.html "${QV_SITE_DIR}/index.html" COPYONLY)
