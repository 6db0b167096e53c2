// The decompressors not lent out at the moment, behind one lock held only to take or give one.
#include "archive/fast_decompressor.h"

#include <libdeflate.h>

#include <mutex>
#include <vector>

namespace {

class idle_decompressors {
public:
    ~idle_decompressors()
    {
        for (libdeflate_decompressor* d : idle_)
            libdeflate_free_decompressor(d);
    }

    libdeflate_decompressor* take()
    {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                libdeflate_decompressor* d = idle_.back();
                idle_.pop_back();
                return d;
            }
        }
        return libdeflate_alloc_decompressor();
    }

    void give_back(libdeflate_decompressor* d) noexcept
    {
        try {
            std::lock_guard lock(mutex_);
            idle_.push_back(d);
            return;
        } catch (...) {
            // No room to keep it: free it instead.
        }
        libdeflate_free_decompressor(d);
    }

private:
    std::mutex mutex_;
    std::vector<libdeflate_decompressor*> idle_;
};

idle_decompressors& idle()
{
    static idle_decompressors decompressors;
    return decompressors;
}

} // namespace

fast_decompressor::fast_decompressor() : decompressor_(idle().take()) {}

fast_decompressor::~fast_decompressor()
{
    if (decompressor_)
        idle().give_back(decompressor_);
}
