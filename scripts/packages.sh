# The Debian packages the build and the tests need; sourced by run.sh and test.sh.
BUILD_PACKAGES=(
    build-essential g++ cmake ninja-build pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev
    qt6-base-dev
    libisal-dev libspng-dev libcli11-dev libtomlplusplus-dev zlib1g-dev libz-mingw-w64-dev
    tiled libxml2-utils xorriso
    fonts-liberation2
    nasm gcc-mingw-w64-i686 g++-multilib qemu-user
    dpkg-dev file help2man desktop-file-utils
    gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64 xvfb
)
