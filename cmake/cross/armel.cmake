# 32-bit ARM, Debian's armel port (ARMv5TE, soft float): `make ...
# TARGET=armel`, the preset armel. Its program runs on every ARM processor
# from ARMv5 up, the ARMv6 (ARM1176) of the Raspberry Pi Zero and Pi 1
# among them, which is the model its programs run on here. The 64-bit
# atomics are libatomic's, and so are a word's on ARMv5 (through the
# kernel's compare-and-swap). The Makefile reads the packages from the line
# below.
set(TAVIR_CROSS_PACKAGES g++-arm-linux-gnueabi libc6-dev-armel-cross qemu-user-static)
set(TAVIR_CROSS_TRIPLET arm-linux-gnueabi)
set(TAVIR_CROSS_QEMU qemu-arm-static)
set(TAVIR_CROSS_QEMU_CPU arm1176)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armel)
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT -latomic)
include(${CMAKE_CURRENT_LIST_DIR}/../tavir_cross_toolchain.cmake)
