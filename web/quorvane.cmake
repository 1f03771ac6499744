# SPDX-License-Identifier: MIT
# What the page adds to the program, included by the top-level CMakeLists.txt for the web host
# only: its link options and the files it carries. The program itself is the same graph as the
# desktop's, on the rows of platform/layers.txt for the web (the page's host, entry and font
# matcher). scripts/web passes the wasm builds of SDL2, libjpeg-turbo and FreeType in
# CMAKE_FIND_ROOT_PATH.
set(QV_SITE_DIR "${CMAKE_BINARY_DIR}/site" CACHE PATH "Folder of the page")
set(QV_FONT_DIR "/usr/share/fonts/truetype/liberation2" CACHE PATH "Liberation fonts")

# The face the program's text uses (see platform/font_match/web/web_match.cpp), cut to the
# characters the program can draw: those of its texts in both languages (web/font_characters.py),
# which are about 70 of the face's 2,600 glyphs and 20 of its 400 kB. Hinting stays, and so does
# the legacy kern table that FreeType reads; the OpenType layout tables go, as FreeType does not
# read them.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(QV_PYFTSUBSET pyftsubset REQUIRED)
file(GLOB QV_TEXT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/*.cpp
  ${PROJECT_SOURCE_DIR}/display/*.cpp ${PROJECT_SOURCE_DIR}/scene/*.cpp
  ${PROJECT_SOURCE_DIR}/overlay/*.cpp ${PROJECT_SOURCE_DIR}/platform/crt/*.cpp)
set(QV_FONT_CHARACTERS "${CMAKE_BINARY_DIR}/font_characters.txt")
add_custom_command(OUTPUT "${QV_FONT_CHARACTERS}"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/web/font_characters.py"
    "${QV_FONT_CHARACTERS}" ${QV_TEXT_SOURCES}
  DEPENDS "${PROJECT_SOURCE_DIR}/web/font_characters.py" ${QV_TEXT_SOURCES}
  COMMENT "Collecting the characters of the program's texts")
set(QV_WEB_FONTS "")
foreach(style Bold)
  set(cut "${CMAKE_BINARY_DIR}/fonts/LiberationSans-${style}.ttf")
  add_custom_command(OUTPUT "${cut}"
    COMMAND "${QV_PYFTSUBSET}" "${QV_FONT_DIR}/LiberationSans-${style}.ttf"
      "--text-file=${QV_FONT_CHARACTERS}" "--output-file=${cut}"
      --legacy-kern --notdef-outline --drop-tables+=GSUB,GPOS,GDEF,FFTM
    DEPENDS "${QV_FONT_DIR}/LiberationSans-${style}.ttf" "${QV_FONT_CHARACTERS}"
    COMMENT "Cutting Liberation Sans ${style} to the program's characters")
  list(APPEND QV_WEB_FONTS "${cut}")
endforeach()
add_custom_target(quorvane_fonts DEPENDS ${QV_WEB_FONTS})
add_dependencies(quorvane quorvane_fonts)

# The program's files as the desktop's working folder has them, and the faces, built into the wasm:
# they are in the page's file system when the program starts, with no file of their own for the
# page to fetch and hand over before the program's script can run.
set(QV_WEB_FILES
  "${PROJECT_SOURCE_DIR}/data/init.txt@/data/init.txt"
  "${PROJECT_SOURCE_DIR}/data/mars.JPG@/data/mars.JPG")
set(QV_WEB_DEPENDS "${PROJECT_SOURCE_DIR}/data/init.txt;${PROJECT_SOURCE_DIR}/data/mars.JPG")
foreach(font ${QV_WEB_FONTS})
  get_filename_component(name "${font}" NAME)
  list(APPEND QV_WEB_FILES "${font}@/fonts/${name}")
  list(APPEND QV_WEB_DEPENDS "${font}")
endforeach()
set(QV_WEB_EMBED "")
foreach(file ${QV_WEB_FILES})
  list(APPEND QV_WEB_EMBED "SHELL:--embed-file ${file}")
endforeach()

# Asyncify lets the system's loop yield inside its event poll (WebYield, a sleep of Asyncify's
# own); the poll is reached by direct calls only, so indirect calls need no instrumenting. SDL's
# spin lock sleeps only while another thread holds it, which a page without threads never has:
# left out, it takes the window's and the video's calls above it out of the instrumented set, so
# the code the page compiles at its start is smaller. The page is our own (web/index.html), so
# the output is .js. Memory starts at address 0 in wasm, where Windows never maps any: data
# goes above 64 KiB, so that IS_INTRESOURCE tells a name from a resource number there too.
# The device uses WebGL 2 alone: enabling every extension the browser offers, emscripten's
# default, costs start-up a few tens of milliseconds for nothing. malloc gives a null pointer when
# memory cannot grow any further, as the program's nothrow allocations expect (see
# platform/entry/web/web_memory.cpp).
target_link_options(quorvane PRIVATE
  -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sASYNCIFY_IMPORTS=WebYield -sASYNCIFY_REMOVE=SDL_AtomicLock
  -sGLOBAL_BASE=65536
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -sALLOW_MEMORY_GROWTH=1 -sABORTING_MALLOC=0 -sENVIRONMENT=web
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
  ${QV_WEB_EMBED})
set_target_properties(quorvane PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${QV_SITE_DIR}"
  LINK_DEPENDS "${QV_WEB_DEPENDS}")
configure_file(web/index.html "${QV_SITE_DIR}/index.html" COPYONLY)
