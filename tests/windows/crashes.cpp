// Reads through a null pointer and so ends with an unhandled exception: run under the build's
// emulator, it must end with a failing status.
int main() {
    volatile int* nowhere = nullptr;
    return *nowhere;
}
