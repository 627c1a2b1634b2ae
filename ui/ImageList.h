#pragma once
// A list of pictures of one size with masks, made from image strips (the
// pictures side by side in one bitmap). Pictures are drawn normally, as
// their mask, or disabled (embossed in the system's shadow colours).
#include "rtl/AnsiString.h"
#include "ui/Bitmap.h"

#include <windows.h>

#include <commctrl.h>

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };

class TCanvas;

class TImageList {
public:
    TImageList(int width, int height, int capacity = 4, int growBy = 4);
    ~TImageList();
    TImageList(const TImageList&) = delete;
    TImageList& operator=(const TImageList&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const;
    HIMAGELIST Handle() const { return list_; }

    // Adds every picture of the strip; pixels of `maskColor` are transparent.
    // Returns the number added.
    int AddMasked(HBITMAP strip, COLORREF maskColor);
    // Adds a strip from a bitmap resource; its bottom-left pixel gives the
    // transparent colour. Returns the number added (0 when it is missing).
    int AddStripResource(HINSTANCE instance, const AnsiString& name);

    // Adds an icon drawn at the list's size. Returns the number added.
    int AddIcon(HICON icon);

    void Draw(HDC dc, int x, int y, int index, TDrawingStyle style = dsTransparent, TImageType type = itImage,
              bool enabled = true) const;
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;
    // One picture drawn over a plain background, as a bitmap of its own.
    TBitmap Picture(int index, COLORREF background, bool enabled = true) const;
    // The part of a picture that is drawn (its mask's opaque pixels), in
    // the picture's own coordinates; empty for a blank picture or a wrong
    // index.
    RECT InkBounds(int index) const;

private:
    HIMAGELIST list_ = nullptr;
    int width_;
    int height_;
};
