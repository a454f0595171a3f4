#pragma once

// The preview's context menu: the three fits, then the grounds of a pad,
// each item checked where it is the choice now. Texts in GBK, as every
// text of the window; each constant shows its text in the comment.

#include <cstddef>
#include <string_view>

enum class PreviewMenuItem { Stretch, Crop, Pad, White, Black, Clear, Blur };

struct PreviewMenuEntry {
    PreviewMenuItem item;
    std::string_view text;
    bool separatorBefore;
};

inline constexpr PreviewMenuEntry previewMenuEntries[] = {
    {PreviewMenuItem::Stretch, "\xC0\xAD\xC9\xEC", false},  // 拉伸
    {PreviewMenuItem::Crop, "\xB2\xC3\xBC\xF4", false},     // 裁剪
    {PreviewMenuItem::Pad, "\xC1\xF4\xB0\xD7", false},      // 留白
    {PreviewMenuItem::White, "\xB0\xD7\xC9\xAB", true},     // 白色
    {PreviewMenuItem::Black, "\xBA\xDA\xC9\xAB", false},    // 黑色
    {PreviewMenuItem::Clear, "\xCD\xB8\xC3\xF7", false},    // 透明
    {PreviewMenuItem::Blur, "\xC4\xA3\xBA\xFD", false},     // 模糊
};

inline constexpr char previewTooltip[] =  // 右键：拉伸、裁剪或留白
    "\xD3\xD2\xBC\xFC\xA3\xBA\xC0\xAD\xC9\xEC\xA1\xA2\xB2\xC3\xBC\xF4\xBB\xF2\xC1\xF4\xB0\xD7";

// Whether the item is the window's choice now (window/square_choice.h).
bool previewMenuItemChecked(PreviewMenuItem item);
