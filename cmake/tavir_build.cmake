# What every build of the program's sources shares: the program's own build
# and the fuzz targets' build of the same sources.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()
# Release (the Debian package's build) optimises as the tested build does:
# at -O3, g++ 12 gives a false -Wrestrict on a std::string assignment.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# Float results must not depend on the optimiser: no contraction into fused
# multiply-adds, no fast-math.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)

# Warnings stop the build only where the project checks itself (CI, and a
# contributor who asks): a newer compiler's new warning must not stop a
# user's build.
option(TAVIR_WERROR "Treat warnings as errors" OFF)
if(TAVIR_WERROR)
  add_compile_options(-Werror)
endif()

# The sanitizer build also has the standard library check its own
# preconditions (an index past the end, front() of an empty container).
set(TAVIR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
  -D_GLIBCXX_ASSERTIONS)

# The program's sources but its entry, picked up by folder (the platform's linux/ and memory/ included)
# so that each concern can live in its own file without touching a list.
function(tavir_library_sources result root)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${root}/src/arithmetic/*.cpp
    ${root}/src/platform/*.cpp
    ${root}/src/console/*.cpp
    ${root}/src/chart/*.cpp
    ${root}/src/app/*.cpp)
  list(REMOVE_ITEM sources ${root}/src/app/main.cpp)
  set(${result} ${sources} PARENT_SCOPE)
endfunction()
