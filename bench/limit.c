/* The limit, for scale: the same 100 lines, each handed over with one
 * write(2), by a static x86-64 program with no C library at all, so that
 * a run is the kernel's start of a process, the writes and the exit, and
 * nothing else: no CPU detection, no start-up code, no data to set up.
 * Built with -nostdlib -static. */

static long sys3(long number, long a, long b, long c)
{
    long result;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(a), "S"(b), "d"(c)
                     : "rcx", "r11", "memory");
    return result;
}

enum { sys_write = 1, sys_exit = 60 };

/* Writes n right-aligned into the width characters that end at end. */
static void put_right(char *end, int width, int n)
{
    for (int i = 0; i < width; i++) {
        *--end = (i == 0 || n > 0) ? (char)('0' + n % 10) : ' ';
        n /= 10;
    }
}

/* The kernel starts a process with the stack 16-byte aligned, as it is
 * before a call pushes its return address, and the compiler expects it as
 * after: realigned here. */
__attribute__((noreturn, force_align_arg_pointer)) void _start(void)
{
    char line[] = "Quadrat von ___: ________\n";
    int status = 0;

    for (int c = 1; c <= 100 && status == 0; c++) {
        put_right(line + 15, 3, c);
        put_right(line + 25, 8, c * c);
        if (sys3(sys_write, 1, (long)line, sizeof line - 1) != (long)(sizeof line - 1))
            status = 1;
    }
    sys3(sys_exit, status, 0, 0);
    __builtin_unreachable();
}
