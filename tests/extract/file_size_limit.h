// A limit on the size of the files this process writes, for tests of a full disk.
#pragma once

namespace extract_test {

// While it lives, files this process writes cannot grow past `bytes`: writes beyond fail with
// EFBIG (the signal the kernel would send for it is ignored meanwhile).
class file_size_limit {
public:
    explicit file_size_limit(unsigned long bytes);
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;
    ~file_size_limit();

private:
    unsigned long m_previous_soft;
    void (*m_previous_handler)(int);
};

} // namespace extract_test
