# The program for a web page: the program's sources and the web platform,
# compiled to wasm with emscripten (em++ as the compiler, emcmake sets it),
# and the page around it. The run's waits for a key suspend the wasm call
# with Asyncify, so the page's one thread stays free while the dialogue waits.
#   cmake --preset web && cmake --build build-web-cmake
set(TAVIR_ROOT ${CMAKE_SOURCE_DIR})
set(TAVIR_SITE_DIR ${TAVIR_ROOT}/build-web CACHE PATH "Where the page's static files go")
set(CMAKE_BUILD_TYPE Release)
include(${TAVIR_ROOT}/cmake/tavir_build.cmake)
# The optimiser's choices do not move a float result (no contraction, no
# fast-math, as everywhere); -Os keeps the page small.
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")

# The toolchain's C++ library lacks <source_location> and std::bit_cast;
# stand-ins from the compiler's builtins.
include_directories(BEFORE SYSTEM ${TAVIR_ROOT}/cmake/web_compat)
# RunEnded unwinds to the program entry; emscripten leaves exceptions out
# unless asked.
add_compile_options(-fexceptions)

tavir_library_sources(TAVIR_WEB_SOURCES ${TAVIR_ROOT})
list(FILTER TAVIR_WEB_SOURCES EXCLUDE REGEX "/src/platform/(linux|memory)/")
file(GLOB TAVIR_WEB_PLATFORM_SOURCES CONFIGURE_DEPENDS ${TAVIR_ROOT}/src/platform/web/*.cpp)
set(TAVIR_HOST_LIBRARY ${TAVIR_ROOT}/src/platform/web/web_host_library.js)

add_executable(tavir_web ${TAVIR_WEB_SOURCES} ${TAVIR_WEB_PLATFORM_SOURCES} ${TAVIR_ROOT}/src/app/web_main.cpp)
target_include_directories(tavir_web PRIVATE ${TAVIR_ROOT}/src)
set_target_properties(tavir_web PROPERTIES OUTPUT_NAME tavir SUFFIX .js LINK_DEPENDS ${TAVIR_HOST_LIBRARY})
# Asyncify instruments every function that may be on the stack at a wait.
# Only those that are (ASYNCIFY_ONLY) would make the module 7 kB lighter
# with brotli, but the list must follow every new way to a wait: the
# cursor report after a resize waits from any flush of the display.
target_link_options(tavir_web PRIVATE
  -fexceptions
  --js-library=${TAVIR_HOST_LIBRARY}
  -sASYNCIFY=1
  "-sASYNCIFY_IMPORTS=['tavir_host_wait_typed','tavir_host_pause']"
  # A dialogue's deepest wait is a few dozen frames down.
  -sASYNCIFY_STACK_SIZE=65536
  # A long session of many charts grows the heap past its start.
  -sALLOW_MEMORY_GROWTH=1
  # The small allocator: the run makes few allocations, and the page is
  # 2 kB lighter (brotli) than with dlmalloc.
  -sMALLOC=emmalloc
  -sMODULARIZE=1 -sEXPORT_NAME=createTavir
  # The same module runs in the page and under node (the redirected runs).
  -sENVIRONMENT=web,node
  # Under node, each run is an instance of its own in one process: none of
  # them may take over the process's exception and rejection handlers.
  -sNODEJS_CATCH_EXIT=0 -sNODEJS_CATCH_REJECTION=0
  # No files: every device is the host's.
  -sFILESYSTEM=0
  "-sEXPORTED_FUNCTIONS=['_main','_tavir_glyph']"
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString']"
  -Os)

# The site: the module, the page's own files, xterm.js, the manifest and its
# icons, with the service worker's list of them and a gzip and a brotli
# copy of each.
set(TAVIR_PAGE_FILES index.html tavir_page.js tavir_page.css service_worker.js
  position_panel.mjs position_panel.css place_replies.mjs place_link.mjs magnetic_model.mjs
  manifest.webmanifest draw_icons.mjs)
list(TRANSFORM TAVIR_PAGE_FILES PREPEND ${TAVIR_ROOT}/web/ OUTPUT_VARIABLE TAVIR_PAGE_SOURCES)
add_custom_target(tavir_site ALL
  COMMAND node ${TAVIR_ROOT}/web/build_site.mjs ${TAVIR_SITE_DIR} $<TARGET_FILE_DIR:tavir_web>
  DEPENDS tavir_web ${TAVIR_PAGE_SOURCES} ${TAVIR_ROOT}/web/build_site.mjs
  COMMENT "Laying out the page in ${TAVIR_SITE_DIR}")
