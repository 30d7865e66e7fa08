/*
 * Turns an image attribute's text into an ImageSpec and draws it. DrawImage gets the bitmap for
 * the window's scale from the cache, works out source and target rectangles in device pixels, and
 * then picks one of three ways: tiling, nine pieces or one stretch. All three end in Blit, which
 * alone calls GDI and skips empty pieces, so the callers need not test for them.
 */
#include "uikit/image_spec.h"

#include <algorithm>

#include "uikit/attribute_values.h"
#include "uikit/image_cache.h"

namespace uikit {

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// One piece: source rectangle of the image to destination rectangle.
void Blit(HDC dc, const DecodedImage& image, const RECT& to, const RECT& from) {
    const int toWidth = Width(to), toHeight = Height(to);
    const int fromWidth = Width(from), fromHeight = Height(from);
    if (toWidth <= 0 || toHeight <= 0 || fromWidth <= 0 || fromHeight <= 0) return;
    // Opaque pixels need no blending. A copy of equal size avoids stretching altogether; otherwise
    // COLORONCOLOR drops or repeats rows and columns without mixing colours.
    if (image.IsOpaque()) {
        if (toWidth == fromWidth && toHeight == fromHeight) {
            ::BitBlt(dc, to.left, to.top, toWidth, toHeight, image.Dc(), from.left, from.top, SRCCOPY);
        } else {
            ::SetStretchBltMode(dc, COLORONCOLOR);
            ::StretchBlt(dc, to.left, to.top, toWidth, toHeight, image.Dc(), from.left, from.top, fromWidth,
                         fromHeight, SRCCOPY);
        }
        return;
    }
    // With the constant alpha at 255, only each pixel's own alpha counts; AC_SRC_ALPHA expects
    // colours already premultiplied by it.
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, to.left, to.top, toWidth, toHeight, image.Dc(), from.left, from.top, fromWidth, fromHeight,
                    blend);
}

// Repeats `from` at its own size across `to`; the last copies are cut, not squeezed.
void Tile(HDC dc, const DecodedImage& image, const RECT& to, const RECT& from, bool xtiled, bool ytiled) {
    // An axis that is not tiled steps by the whole target, so its loop runs once and the source is
    // stretched along it.
    const int stepX = xtiled ? Width(from) : Width(to);
    const int stepY = ytiled ? Height(from) : Height(to);
    if (stepX <= 0 || stepY <= 0) return;
    for (int y = to.top; y < to.bottom; y += stepY) {
        for (int x = to.left; x < to.right; x += stepX) {
            RECT piece = {x, y, std::min<LONG>(x + stepX, to.right), std::min<LONG>(y + stepY, to.bottom)};
            RECT source = from;
            // The source is cut to the piece's size, which keeps the copy unscaled: a 10 pixel
            // source across 25 pixels gives pieces of 10, 10 and 5, the last showing the source's
            // first 5 columns.
            if (xtiled) source.right = source.left + Width(piece);
            if (ytiled) source.bottom = source.top + Height(piece);
            Blit(dc, image, piece, source);
        }
    }
}

// Nine pieces: the corners at their own size, the edges stretched one way,
// the middle both ways.
void DrawNineSlice(HDC dc, const DecodedImage& image, const RECT& to, const RECT& from, const RECT& corner) {
    // Four cut lines per axis bound three pieces. With borders of 8, a target from 0 to 100 is cut
    // at 0, 8, 92, 100 and a source from 0 to 20 at 0, 8, 12, 20. The caller has checked that
    // opposite borders fit into both, so the lines never cross.
    const LONG toX[4] = {to.left, to.left + corner.left, to.right - corner.right, to.right};
    const LONG toY[4] = {to.top, to.top + corner.top, to.bottom - corner.bottom, to.bottom};
    const LONG fromX[4] = {from.left, from.left + corner.left, from.right - corner.right, from.right};
    const LONG fromY[4] = {from.top, from.top + corner.top, from.bottom - corner.bottom, from.bottom};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            Blit(dc, image, RECT{toX[column], toY[row], toX[column + 1], toY[row + 1]},
                 RECT{fromX[column], fromY[row], fromX[column + 1], fromY[row + 1]});
        }
    }
}

}  // namespace

// Text without '=' is taken whole as the path. Otherwise pairs are read left to right: unknown
// keys are skipped, a repeated key overwrites the earlier value, and a pair without its quotes
// ends the reading with the pairs before it kept.
ImageSpec ParseImageSpec(std::wstring_view text) {
    ImageSpec spec;
    if (text.find(L'=') == std::wstring_view::npos) {
        spec.file = std::wstring(text);
        return spec;
    }
    size_t cursor = 0;
    while (cursor < text.size()) {
        const size_t equals = text.find(L'=', cursor);
        if (equals == std::wstring_view::npos) break;
        // The key is whatever stands between the previous closing quote and '=', so the spaces
        // separating pairs have to be trimmed off.
        std::wstring_view key = text.substr(cursor, equals - cursor);
        while (!key.empty() && key.front() == L' ') key.remove_prefix(1);
        while (!key.empty() && key.back() == L' ') key.remove_suffix(1);
        const size_t open = text.find(L'\'', equals);
        if (open == std::wstring_view::npos) break;
        const size_t close = text.find(L'\'', open + 1);
        if (close == std::wstring_view::npos) break;
        const std::wstring_view value = text.substr(open + 1, close - open - 1);
        if (key == L"file") {
            spec.file = std::wstring(value);
        } else if (key == L"source") {
            spec.source = ParseRect(value);
            spec.hasSource = true;
        } else if (key == L"dest") {
            spec.dest = ParseRect(value);
            spec.hasDest = true;
        } else if (key == L"corner") {
            spec.corner = ParseRect(value);
        } else if (key == L"xtiled") {
            spec.xtiled = ParseBool(value);
        } else if (key == L"ytiled") {
            spec.ytiled = ParseBool(value);
        }
        // Going on after the closing quote means that an '=' inside a value is not mistaken for
        // the next pair's.
        cursor = close + 1;
    }
    return spec;
}

bool DrawImage(HDC dc, ImageCache& cache, const RECT& bounds, const ImageSpec& spec, const DpiScale& scale) {
    if (spec.IsEmpty()) return false;
    const DecodedImage* image = cache.Get(spec.file, scale.Dpi());
    if (image == nullptr) return false;

    RECT from = {0, 0, image->Width(), image->Height()};
    if (spec.hasSource) {
        // The bitmap is already at the window's scale, so the cut must be scaled too: at 150 %, 10
        // to 20 becomes 15 to 30. Clamping right and bottom from left and top upwards keeps the
        // rectangle from turning inside out.
        const RECT source = scale.Scale(spec.source);
        from.left = std::clamp<LONG>(source.left, 0, image->Width());
        from.top = std::clamp<LONG>(source.top, 0, image->Height());
        from.right = std::clamp<LONG>(source.right, from.left, image->Width());
        from.bottom = std::clamp<LONG>(source.bottom, from.top, image->Height());
    }
    RECT to = bounds;
    if (spec.hasDest) {
        // The dest rectangle counts from the control's top left corner: with bounds.left at 100, a
        // scaled left of 4 lands at 104.
        const RECT dest = scale.Scale(spec.dest);
        to = RECT{bounds.left + dest.left, bounds.top + dest.top, bounds.left + dest.right, bounds.top + dest.bottom};
    }
    // Nothing to draw is still success, since false is kept for an image that is not named or
    // cannot be had.
    if (Width(from) <= 0 || Height(from) <= 0 || Width(to) <= 0 || Height(to) <= 0) return true;

    // Borders are ignored when tiling. Nine pieces need at least one border that is not zero and
    // opposite borders that fit into both source and target; a control too small for them gets the
    // whole image stretched instead.
    const RECT c = scale.Scale(spec.corner);
    if (spec.xtiled || spec.ytiled) {
        Tile(dc, *image, to, from, spec.xtiled, spec.ytiled);
    } else if ((c.left | c.top | c.right | c.bottom) != 0 && c.left + c.right <= Width(from) &&
               c.top + c.bottom <= Height(from) && c.left + c.right <= Width(to) && c.top + c.bottom <= Height(to)) {
        DrawNineSlice(dc, *image, to, from, c);
    } else {
        Blit(dc, *image, to, from);
    }
    return true;
}

}  // namespace uikit
