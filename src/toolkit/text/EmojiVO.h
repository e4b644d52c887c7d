#pragma once
// One emoji entry; its symbol's sequence is the markup, its spriteName the
// sprite; the rest is filled by validation against the atlas.

#include "toolkit/text/UIFont.h"

namespace toolkit {

struct EmojiVO {
    UIFont::Symbol symbol;
};

}  // namespace toolkit
