/*
 * Builds a layout without a manager, collects its image names and has the image cache start
 * decoding them; the tree is dropped on return.
 */
#include "uikit/first_paint_prefetch.h"

#include <memory>
#include <string>
#include <vector>

#include "uikit/control.h"
#include "uikit/dialog_builder.h"
#include "uikit/image_cache.h"
#include "uikit/window_dpi.h"

namespace uikit {

void PrefetchLayoutImages(std::wstring_view layoutName, int dpi) {
    CDialogBuilder builder;
    const std::unique_ptr<CControlUI> root = builder.Create(layoutName);
    std::vector<std::wstring> files;
    if (root) root->CollectImages(files);
    ImageCache::StartEarlyDecodes(files, dpi > 0 ? dpi : SystemDpi());
}

}  // namespace uikit
