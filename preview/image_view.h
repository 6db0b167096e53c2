// A picture scaled to fit its window, over a checkerboard that shows where it is transparent.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/window.h>

class ImageView : public wxWindow {
public:
    explicit ImageView(wxWindow* parent);

    void SetImage(const wxImage& image);
    void ClearImage();

    // The picture at its own size, as it was handed to the screen.
    const wxBitmap& GetBitmap() const { return m_bitmap; }
    // Where the scaled picture lies in the window, empty without one.
    wxRect GetImageRect() const;

private:
    void OnPaint(wxPaintEvent& event);

    wxImage m_image;
    wxBitmap m_bitmap;
    // The picture scaled for the current window size, made again when that changes.
    wxBitmap m_scaled;
};
