/* The floor for the benchmark: a plain C program that writes the same 100
 * lines with one write(2) each. Built static, so that nothing is loaded or
 * relocated at start (the floor), and as a dynamic PIE (the floor of the
 * .deb's binary). */
#include <stdio.h>
#include <unistd.h>

int main(void)
{
    char line[32];

    for (int c = 1; c <= 100; c++) {
        int length = snprintf(line, sizeof line, "Quadrat von %3d: %8d\n", c, c * c);
        if (write(1, line, (size_t)length) != length)
            return 1;
    }
    return 0;
}
