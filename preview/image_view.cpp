// Painting a picture scaled to fit over a checkerboard.
#include "preview/image_view.h"

#include <algorithm>

#include <wx/dcbuffer.h>

namespace {

// Shows one picture centred in the window and scaled to fit. SetImage and ClearImage replace the
// picture and ask for a repaint; OnPaint asks GetImageRect where it goes, rescales only if the
// kept copy has another size, then draws the checkerboard and the picture over it.
constexpr int checker_square = 8;
constexpr int margin = 4;

void PaintCheckerboard(wxDC& dc, const wxRect& area)
{
    const wxColour light(204, 204, 204), dark(153, 153, 153);
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int y = area.y; y < area.GetBottom() + 1; y += checker_square)
        for (int x = area.x; x < area.GetRight() + 1; x += checker_square) {
            // Counted from the area's corner, so the pattern moves with the picture.
            const bool odd = ((x - area.x) / checker_square + (y - area.y) / checker_square) % 2;
            dc.SetBrush(wxBrush(odd ? dark : light));
            // Squares at the right and bottom edges are cut to the area: a width of 20 gives 8, 8
            // and 4.
            dc.DrawRectangle(x, y, std::min(checker_square, area.GetRight() + 1 - x),
                             std::min(checker_square, area.GetBottom() + 1 - y));
        }
}

} // namespace

ImageView::ImageView(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE)
{
    // wxAutoBufferedPaintDC needs this style; OnPaint clears the background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ImageView::OnPaint, this);
}

void ImageView::SetImage(const wxImage& image)
{
    m_image = image;
    m_bitmap = wxBitmap(image);
    // Dropped because OnPaint compares sizes only: a new picture of the same scaled size would
    // otherwise show the old one.
    m_scaled = wxBitmap();
    Refresh();
}

void ImageView::ClearImage()
{
    m_image = wxImage();
    m_bitmap = wxBitmap();
    m_scaled = wxBitmap();
    Refresh();
}

wxRect ImageView::GetImageRect() const
{
    if (!m_image.IsOk())
        return wxRect();
    const wxSize room = GetClientSize() - wxSize(2 * margin, 2 * margin);
    if (room.x <= 0 || room.y <= 0)
        return wxRect();
    // Fit the window both ways, keeping the proportions; small textures grow to be seen.
    const double scale = std::min(double(room.x) / m_image.GetWidth(),
                                  double(room.y) / m_image.GetHeight());
    // A 400 x 100 picture in a 208 x 108 window has room for 200 x 100, so it scales by 0.5 to 200
    // x 50 at (4, 29). The max keeps a very thin picture at least one pixel thick.
    const int width = std::max(1, static_cast<int>(m_image.GetWidth() * scale));
    const int height = std::max(1, static_cast<int>(m_image.GetHeight() * scale));
    return wxRect((GetClientSize().x - width) / 2, (GetClientSize().y - height) / 2, width,
                  height);
}

void ImageView::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const wxRect where = GetImageRect();
    if (where.IsEmpty())
        return;
    if (!m_scaled.IsOk() || m_scaled.GetSize() != where.GetSize()) {
        // Enlarged pixels stay sharp; reduced ones are averaged.
        const bool enlarging = where.width > m_image.GetWidth();
        m_scaled = wxBitmap(m_image.Scale(where.width, where.height,
                                          enlarging ? wxIMAGE_QUALITY_NEAREST
                                                    : wxIMAGE_QUALITY_HIGH));
    }
    PaintCheckerboard(dc, where);
    dc.DrawBitmap(m_scaled, where.GetTopLeft(), true);
}
