# 64-bit ARM: `make ... TARGET=aarch64`, the preset aarch64. The Makefile
# reads the packages from the line below.
set(TAVIR_CROSS_PACKAGES g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user-static)
set(TAVIR_CROSS_TRIPLET aarch64-linux-gnu)
set(TAVIR_CROSS_QEMU qemu-aarch64-static)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/../tavir_cross_toolchain.cmake)
