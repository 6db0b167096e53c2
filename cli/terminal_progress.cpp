// Draws items and bytes done, the rate and the current item, at most ten times a second.
#include "cli/terminal_progress.h"

#include "archive/name_text.h"
#include "cli/terminal_text.h"

namespace {

// Divides by 1024 until the number is below that or TiB is reached: 1536 becomes "1.5 KiB". Plain
// bytes are shown without a decimal.
std::string human_bytes(double bytes)
{
    const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    while (bytes >= 1024 && unit < 4) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
    return text;
}

// Keeps the line within a terminal's usual width by eliding the front of long paths.
std::string tail(const std::string& text, std::size_t width)
{
    // The dots count towards the width: at 40, a longer text keeps its last 37 bytes. `width` must
    // be at least 3.
    return text.size() <= width ? text : "..." + text.substr(text.size() - (width - 3));
}

} // namespace

terminal_progress::terminal_progress(std::FILE* out)
    : out_(out), started_(std::chrono::steady_clock::now())
{
}

terminal_progress::~terminal_progress()
{
    // The last draw is forced so that the final counts show even within 100 ms of the previous
    // one. A run that drew nothing leaves no empty line.
    if (drew_) {
        draw(true);
        std::fputc('\n', out_);
    }
}

void terminal_progress::status(const std::wstring& text) { current_ = printable(native_path_text(text)); }

void terminal_progress::yield() { draw(false); }

void terminal_progress::written(std::uint64_t bytes)
{
    bytes_ += bytes;
    draw(false);
}

void terminal_progress::draw(bool force)
{
    const auto now = std::chrono::steady_clock::now();
    // The first draw passes whatever the time, as `drew_` is still false.
    if (!force && drew_ && now - drawn_ < std::chrono::milliseconds(100))
        return;
    drawn_ = now;
    drew_ = true;

    const double seconds = std::chrono::duration<double>(now - started_).count();
    const double rate = seconds > 0 ? bytes_ / seconds : 0;
    // An empty run counts as complete, which also avoids dividing by zero. Otherwise 3 of 8 items
    // give 37 percent and 7 of 20 marks. `done_` must not exceed `total_`, or the padding below
    // would be negative.
    const int percent = total_ > 0 ? done_ * 100 / total_ : 100;
    constexpr int bar_width = 20;
    const int filled = percent * bar_width / 100;

    // Goes back to the first column and erases the old line, so that a shorter one leaves no
    // remains.
    std::string line = "\r\033[K[";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(bar_width - filled), ' ');
    char counts[96];
    std::snprintf(counts, sizeof counts, "] %d/%d items, %s, %s/s  ", done_, total_,
                  human_bytes(static_cast<double>(bytes_)).c_str(), human_bytes(rate).c_str());
    line += counts;
    line += tail(current_, 40);
    std::fputs(line.c_str(), out_);
    std::fflush(out_);
}
