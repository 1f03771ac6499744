# What the page adds to the program, included by the top-level CMakeLists.txt for the web host
# only: its link options and the files it preloads. The program itself is the same graph as the
# desktop's, on the rows of platform/layers.txt for the web (the page's host, entry and font
# matcher). scripts/web passes the wasm builds of SDL2, libjpeg-turbo and FreeType in
# CMAKE_FIND_ROOT_PATH.
set(QV_SITE_DIR "${CMAKE_BINARY_DIR}/site" CACHE PATH "Folder of the page")
set(QV_FONT_DIR "/usr/share/fonts/truetype/liberation2" CACHE PATH "Liberation fonts")

# The program's files as the desktop's working folder has them, and the face its text uses (see
# platform/font_match/web/web_match.cpp).
set(QV_WEB_FILES
  "${PROJECT_SOURCE_DIR}/data/init.txt@/data/init.txt"
  "${PROJECT_SOURCE_DIR}/data/mars.JPG@/data/mars.JPG")
set(QV_WEB_DEPENDS "${PROJECT_SOURCE_DIR}/data/init.txt;${PROJECT_SOURCE_DIR}/data/mars.JPG")
foreach(style Bold)
  list(APPEND QV_WEB_FILES
    "${QV_FONT_DIR}/LiberationSans-${style}.ttf@/fonts/LiberationSans-${style}.ttf")
  list(APPEND QV_WEB_DEPENDS "${QV_FONT_DIR}/LiberationSans-${style}.ttf")
endforeach()
set(QV_WEB_PRELOAD "")
foreach(file ${QV_WEB_FILES})
  list(APPEND QV_WEB_PRELOAD "SHELL:--preload-file ${file}")
endforeach()

# Asyncify lets the system's loop yield inside its event poll; the poll is reached by direct
# calls only, so indirect calls need no instrumenting. The page is our own (web/index.html),
# so the output is .js. Memory starts at address 0 in wasm, where Windows never maps any: data
# goes above 64 KiB, so that IS_INTRESOURCE tells a name from a resource number there too.
target_link_options(quorvane PRIVATE
  -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sGLOBAL_BASE=65536
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
  ${QV_WEB_PRELOAD})
set_target_properties(quorvane PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${QV_SITE_DIR}"
  LINK_DEPENDS "${QV_WEB_DEPENDS}")
configure_file(web/index.html "${QV_SITE_DIR}/index.html" COPYONLY)
