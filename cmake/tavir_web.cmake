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

# The program's objects once, linked twice: the page's module, and the same
# with every function's name kept and every function that may wait
# instrumented, to find the ones that do (tests/web/waiting_functions.mjs).
add_library(tavir_web_objects OBJECT ${TAVIR_WEB_SOURCES} ${TAVIR_WEB_PLATFORM_SOURCES} ${TAVIR_ROOT}/src/app/web_main.cpp)
target_include_directories(tavir_web_objects PRIVATE ${TAVIR_ROOT}/src)
add_executable(tavir_web $<TARGET_OBJECTS:tavir_web_objects>)
add_executable(tavir_web_names $<TARGET_OBJECTS:tavir_web_objects>)
# Asyncify instruments only the functions that are on the stack at a wait
# (web/waiting_functions.txt, one wasm function name a line): the module is
# a third smaller and quicker to compile. A function missing there, on the
# way to a wait that is reached, stops the run at that wait; the page's
# tests reach every wait (tests/web/waits.test.mjs).
set(TAVIR_WAITING_FUNCTIONS ${TAVIR_ROOT}/web/waiting_functions.txt)
set_target_properties(tavir_web PROPERTIES OUTPUT_NAME tavir SUFFIX .js
  LINK_DEPENDS "${TAVIR_HOST_LIBRARY};${TAVIR_WAITING_FUNCTIONS}")
set_target_properties(tavir_web_names PROPERTIES OUTPUT_NAME tavir_names SUFFIX .js LINK_DEPENDS ${TAVIR_HOST_LIBRARY})
target_link_options(tavir_web PRIVATE -sASYNCIFY_ONLY=@${TAVIR_WAITING_FUNCTIONS})
target_link_options(tavir_web_names PRIVATE --profiling-funcs)
foreach(target tavir_web tavir_web_names)
target_link_options(${target} PRIVATE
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
endforeach()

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
