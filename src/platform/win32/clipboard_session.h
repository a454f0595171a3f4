/*
 * RAII holders for an open clipboard and a locked global block. Each releases only what it
 * actually acquired, so a failed open or a failed lock leaves nothing to undo.
 */
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstddef>

// The clipboard, open while this lives.
class ClipboardSession {
public:
    explicit ClipboardSession(HWND owner) : open_(::OpenClipboard(owner) != 0) {}
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;
    ~ClipboardSession() {
        if (open_) ::CloseClipboard();
    }

    bool isOpen() const { return open_; }

private:
    bool open_;
};

// Global memory locked while this lives; data() is null when it cannot be.
class LockedGlobal {
public:
    explicit LockedGlobal(HGLOBAL memory)
        : memory_(memory), data_(memory != nullptr ? ::GlobalLock(memory) : nullptr) {}
    LockedGlobal(const LockedGlobal&) = delete;
    LockedGlobal& operator=(const LockedGlobal&) = delete;
    ~LockedGlobal() {
        if (data_ != nullptr) ::GlobalUnlock(memory_);
    }

    void* data() const { return data_; }
    // Zero whenever the lock failed, so a caller that checks only the size never reads through a
    // null pointer.
    std::size_t size() const { return data_ != nullptr ? ::GlobalSize(memory_) : 0; }

private:
    HGLOBAL memory_;
    void* data_;
};
