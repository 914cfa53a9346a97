// Entry point; replaced by the backend selection once the backends exist.
#include <cstdio>

int main() {
    std::puts("wordlace: no backend built yet");
    return 1;
}
