// Placeholder until the front ends land.
#include <cstdio>
int main() { std::puts("Crayon Zoo"); return 0; }
