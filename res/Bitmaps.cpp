// The logo shown on the About page: 137 x 76 pixels, 24 bits per pixel.
#include "platform/Resources.h"
#include "res/resource.h"

extern const unsigned char kLogoBmp[];
extern const std::size_t kLogoBmpSize;

const BitmapResource* ResFindBitmap(UINT id) {
    static const BitmapResource logo = {IDB_LOGO, 137, 76, 24, kLogoBmp, kLogoBmpSize};
    return id == IDB_LOGO ? &logo : nullptr;
}
