/* A lower floor, for scale: the same 100 lines formatted by hand, with no
 * formatting library at all, each handed over with one write(2). Built
 * static, so that nothing is loaded or relocated at start. */
#include <unistd.h>

/* Writes n right-aligned into the width characters that end at end. */
static void put_right(char *end, int width, int n)
{
    for (int i = 0; i < width; i++) {
        *--end = (i == 0 || n > 0) ? (char)('0' + n % 10) : ' ';
        n /= 10;
    }
}

int main(void)
{
    char line[] = "Quadrat von ___: ________\n";

    for (int c = 1; c <= 100; c++) {
        put_right(line + 15, 3, c);
        put_right(line + 25, 8, c * c);
        if (write(1, line, sizeof line - 1) != (ssize_t)(sizeof line - 1))
            return 1;
    }
    return 0;
}
