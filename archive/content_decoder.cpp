// zlib's pipe behind the common interface, and the choice of decoder by storage.
#include "archive/content_decoder.h"

#include "archive/brotli_pipe.h"
#include "archive/inflate.h"
#include "archive/name_text.h"

namespace {

class zlib_content_pipe final : public content_pipe {
public:
    explicit zlib_content_pipe(std::uint64_t size) : pipe_(size) {}

    void give(const unsigned char* in, std::size_t in_length) override { pipe_.give(in, in_length); }
    std::size_t take(unsigned char* out, std::size_t out_length) override
    {
        return pipe_.take(out, out_length);
    }
    bool wants_input() const override { return pipe_.wants_input(); }
    bool complete() const override { return pipe_.complete(); }
    bool failed() const override { return pipe_.failed(); }

private:
    zlib_pipe pipe_;
};

} // namespace

std::unique_ptr<content_pipe> make_content_pipe(entry_storage storage, std::uint64_t size)
{
    if (storage == entry_storage::brotli)
        return std::make_unique<brotli_pipe>(size);
    return std::make_unique<zlib_content_pipe>(size);
}

bool decode_exactly(entry_storage storage, const unsigned char* in, std::size_t in_length,
                    unsigned char* out, std::size_t out_length)
{
    if (storage != entry_storage::brotli)
        return inflate_exactly(in, in_length, out, out_length);
    content_inflater inflater(storage, out, out_length);
    inflater.feed(in, in_length);
    return inflater.complete();
}

content_inflater::content_inflater(entry_storage storage, unsigned char* out,
                                   std::size_t out_length)
    : pipe_(make_content_pipe(storage, out_length)), out_(out), out_length_(out_length)
{
}

bool content_inflater::feed(const unsigned char* in, std::size_t in_length)
{
    pipe_->give(in, in_length);
    while (!pipe_->complete() && !pipe_->failed() && !pipe_->wants_input())
        made_ += pipe_->take(out_ + made_, out_length_ - made_);
    return !pipe_->complete() && !pipe_->failed();
}

std::string unknown_storage_message(range<const char*> stored_name, unsigned kind)
{
    return native_path_text(name_text(stored_name)) + " uses storage kind " +
           std::to_string(kind) + ", which this program cannot read";
}
