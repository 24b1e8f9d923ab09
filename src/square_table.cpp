// square_table: print the squares of 1 to 100, one line each.
//
//   Quadrat von   7:       49
//
// Every line is flushed as soon as it is complete, so a reader on a pipe
// sees it at once. The first write that fails ends the program: it says
// why on standard error and exits 1, leaving the lines already written.

#include <cerrno>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <string>

#ifdef _WIN32
void end_quietly_if_reader_gone(); // windows.cpp
#endif

namespace {

constexpr int last = 100; // the table runs from 1 to last

// The widths of the two number fields in a line.
constexpr int counter_width = 3;
constexpr int square_width = 8;

int report_write_error(int error)
{
#ifdef _WIN32
    end_quietly_if_reader_gone();
#endif
    // One insertion into the unit-buffered std::cerr is one write, so the
    // message cannot be split by other output to the same terminal.
    std::cerr << std::string("square_table: write error: ") + std::strerror(error) + '\n';
    return 1;
}

} // namespace

int main()
{
    std::streamsize const breite = std::cout.width();
    for (int c = 1; c <= last; ++c) {
        std::cout << "Quadrat von " << std::setw(counter_width) << c << ": "
                  << std::setw(square_width) << c * c;
        std::cout.width(breite);
        std::cout << std::endl;
        if (!std::cout) {
            // The failed write or flush of this line has just set errno;
            // nothing has run since that could overwrite it.
            return report_write_error(errno);
        }
    }
    return 0;
}
