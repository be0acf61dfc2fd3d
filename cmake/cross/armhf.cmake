# 32-bit ARM, Debian's armhf port (ARMv7 with VFPv3, hard float): `make ...
# TARGET=armhf`, the preset armhf. Its programs run here on the Cortex-A7
# model, the Raspberry Pi 2's core. The 64-bit atomics are libatomic's.
#
# Its package takes the armel program instead (the Makefile reads the line
# TAVIR_CROSS_PACKAGE_PROGRAM): Raspberry Pi OS is armhf on the ARMv6
# of the Pi Zero and Pi 1 too, where an ARMv7 program dies of an illegal
# instruction. A static program meets no library of the system, so its
# float ABI meets nothing there. The Makefile reads the packages from the
# line below.
set(TAVIR_CROSS_PACKAGES g++-arm-linux-gnueabihf libc6-dev-armhf-cross g++-arm-linux-gnueabi libc6-dev-armel-cross qemu-user-static)
set(TAVIR_CROSS_PACKAGE_PROGRAM armel)
set(TAVIR_CROSS_TRIPLET arm-linux-gnueabihf)
set(TAVIR_CROSS_QEMU qemu-arm-static)
set(TAVIR_CROSS_QEMU_CPU cortex-a7)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT -latomic)
include(${CMAKE_CURRENT_LIST_DIR}/../tavir_cross_toolchain.cmake)
