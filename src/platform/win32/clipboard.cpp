/*
 * Copies the device-independent part of a bitmap file into movable global memory and hands it to
 * the clipboard as CF_DIB. GlobalBlock frees that memory on every early return; handOver stops
 * this only after SetClipboardData accepts the block, because the clipboard owns it from then on.
 */
#include "platform/win32/clipboard.h"

#include <cstring>

#include "platform/win32/clipboard_session.h"

namespace {

// The size of the bitmap file header that is skipped: a 1000-byte file gives a 986-byte DIB.
constexpr std::size_t fileHeaderSize = 14;

// Movable global memory for the clipboard: freed here unless handed over.
class GlobalBlock {
public:
    explicit GlobalBlock(std::size_t size) : handle_(::GlobalAlloc(GMEM_MOVEABLE, size)) {}
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    ~GlobalBlock() {
        if (handle_ != nullptr) ::GlobalFree(handle_);
    }

    HGLOBAL get() const { return handle_; }
    // The clipboard owns the block once SetClipboardData took it.
    void handOver() { handle_ = nullptr; }

private:
    HGLOBAL handle_;
};

bool copyInto(GlobalBlock& block, const std::uint8_t* bytes, std::size_t size) {
    const LockedGlobal target(block.get());
    if (target.data() == nullptr) return false;
    std::memcpy(target.data(), bytes, size);
    return true;
}

}  // namespace

bool putBitmapOnClipboard(HWND owner, ByteView bitmapFile) {
    if (bitmapFile.size <= fileHeaderSize || bitmapFile.data[0] != 'B' || bitmapFile.data[1] != 'M') return false;
    const std::size_t dibSize = bitmapFile.size - fileHeaderSize;
    GlobalBlock block(dibSize);
    if (block.get() == nullptr || !copyInto(block, bitmapFile.data + fileHeaderSize, dibSize)) return false;
    // The block is filled before the clipboard is opened, so the clipboard stays open only for
    // emptying and setting.
    const ClipboardSession clipboard(owner);
    if (!clipboard.isOpen() || !::EmptyClipboard()) return false;
    if (::SetClipboardData(CF_DIB, block.get()) == nullptr) return false;
    block.handOver();
    return true;
}
