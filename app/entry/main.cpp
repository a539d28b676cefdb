#include <cstdio>

int main(int argc, char** argv)
{
    std::fputs("lumetry: no mode given\n", stderr);
    return 2;
}
