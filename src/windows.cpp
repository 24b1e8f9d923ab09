// What square_table needs on Windows, and nowhere else.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Standard output and standard error in binary mode, set before main runs:
// every line ends in a line feed alone, as on Linux and under Cygwin, not
// in CR LF, so a table written on Windows is the same file as one written
// on Linux. (A console shows a bare line feed as a new line.)
struct binary_mode {
    binary_mode()
    {
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
    }
} const at_start;

} // namespace

// Windows has no SIGPIPE. A write to a pipe whose reader has gone fails with
// ERROR_NO_DATA (ERROR_PIPE_NOT_CONNECTED under wine), which the C runtime
// reports as EINVAL, "Invalid argument". Called just after a write to
// standard output failed, this ends the program as SIGPIPE ends a filter on
// Linux: quietly, with the status that a shell shows for that, 128 + 13.
void end_quietly_if_reader_gone()
{
    DWORD const error = GetLastError();
    if (error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED) {
        constexpr int killed_by_sigpipe = 128 + 13;
        std::_Exit(killed_by_sigpipe);
    }
}
