#pragma once
// A text widget: the stored text is wrapped and cut to the widget's region
// (the processed text) by the overflow mode, then printed with the label's
// font (dynamic or bitmap) into its geometry.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "toolkit/text/FontFace.h"
#include "toolkit/text/TextPrinter.h"
#include "toolkit/text/UIFont.h"
#include "toolkit/widgets/UITexture.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

class UILabel : public UIWidget {
public:
    enum class Overflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
    using Alignment = TextPrinter::Alignment;

    const std::string& text() const { return mText; }
    // Stores the text with every replace word applied (see replaceWordDic).
    void SetText(std::string t);

    // Process-wide replacements applied to every text set afterwards, in the
    // order of adding; a later pair works on the result of the earlier ones.
    using ReplaceWords = std::vector<std::pair<std::string, std::string>>;
    static ReplaceWords& replaceWordDic();
    // Adds the pair unless the key is known (the first value stays) or empty
    // (an empty key cannot be found in a text).
    static bool AddReplaceWord(const std::string& key, const std::string& value);

    // Emojis: "[#xx]" markup drawn from a provider by a texture layer.
    TextPrinter::EmojiAlignment emojiAlignment() const { return mEmojiAlignment; }
    void SetEmojiAlignment(TextPrinter::EmojiAlignment a);
    bool useEmojis() const { return mUseEmojis; }
    void SetUseEmojis(bool on);
    bool hasEmojis() const { return mHasEmojis; }
    // None while emojis are off; else the label's own, else the shared default.
    std::shared_ptr<EmojiProvider> emojiProvider() const;
    // Ignored while emojis are off.
    void SetEmojiProvider(std::shared_ptr<EmojiProvider> p);
    UITexture* emojiTexture();
    // The wrapped (and possibly cut) text being shown.
    const std::string& processedText();
    // Lengths in UTF-16 code units.
    int textLength() const { return static_cast<int>(TextPrinter::ToUtf16(mText).size()); }

    int fontSize() const { return mFontSize; }
    void SetFontSize(int s);
    int spacingX() const { return mSpacingX; }
    void SetSpacingX(int s);
    int spacingY() const { return mSpacingY; }
    void SetSpacingY(int s);
    Alignment alignment() const { return mAlignment; }
    void SetAlignment(Alignment a);
    Overflow overflowMethod() const { return mOverflow; }
    void SetOverflowMethod(Overflow o);
    // 0: no line limit.
    int maxLineCount() const { return mMaxLines; }
    void SetMaxLineCount(int n);
    bool supportEncoding() const { return mEncoding; }
    void SetSupportEncoding(bool on);
    TextPrinter::SymbolStyle symbolStyle = TextPrinter::SymbolStyle::Normal;

    UIFont* bitmapFont() const { return mBitmapFont.get(); }
    void SetBitmapFont(engine::Ref<UIFont> f);
    FontFace* trueTypeFont() const { return mFont.get(); }
    void SetTrueTypeFont(engine::Ref<FontFace> f);
    // Either kind of font (the other is cleared); anything else is ignored.
    void SetAmbiguousFont(engine::Object* font);

    // Size the processed text takes in pixels.
    engine::Vector2 printedSize();
    // The whole text fitted into the region.
    bool fitsInRegion();
    // Sets the printer from this label (font, size, spacing, region, markup).
    void UpdatePrinterSettings();
    // Recomputes the processed text now.
    void ProcessText();

    // The character under a world point (UTF-16 index), or -1.
    int GetCharacterIndexAtPosition(engine::Vector3 worldPos, bool precise = true);
    // The [url=...] that encloses the character under a world point, or empty.
    std::string GetUrlAtPosition(engine::Vector3 worldPos);
    std::string GetUrlAtCharacterIndex(int index) const;

    void MarkAsChanged() override;
    void MakePixelPerfect() override;
    void OnFill(UIGeometry& geometry) override;
    UIMaterial* material() const override;
    PixelTexture* mainTexture() const override;
    // The outline face the text is printed with, if any.
    FontFace* DynamicFace() const;
    static void DeclareFields(engine::Fields<UILabel>& f);
    void CopyFrom(const engine::Component& source) override;

    // Fonts loaded by name: a bitmap font bundle, else a dynamic font bundle.
    std::string m_strUIFontName;
    std::string m_strFontName;
    void getFont();
    // Records the set font's name and leaves the label without a font.
    void saveFont();

protected:
    void Start() override;

private:
    void OnFontLoaded(const std::string& assetName, engine::Object* obj, bool bitmap);
    void UpdateEmojis();
    void PrintEmojiLayer();
    TextPrinter::EmojiAlignment mEmojiAlignment = TextPrinter::EmojiAlignment::Center;
    bool mUseEmojis = false;
    bool mHasEmojis = false;
    std::shared_ptr<EmojiProvider> mEmojiProvider;
    engine::Ref<UITexture> mEmojiTexture;
    // Offset from the printer's space (top-left at 0) to the widget's local space.
    engine::Vector2 PrintOffset();
    std::string mText;
    std::string mProcessed;
    std::vector<bool> mWrappedLines;  // per line of mProcessed: ended by the wrap
    bool mShouldProcess = true;
    bool mFits = true;
    engine::Vector2 mPrinted;
    int mFontSize = 16;
    int mFinalFontSize = 16;
    int mSpacingX = 0;
    int mSpacingY = 0;
    int mMaxLines = 0;
    bool mEncoding = true;
    Alignment mAlignment = Alignment::Left;
    Overflow mOverflow = Overflow::ShrinkContent;
    engine::Ref<UIFont> mBitmapFont;
    engine::Ref<FontFace> mFont;
    mutable engine::Ref<UIMaterial> mFontMaterial;
    // The glyph page the geometry was last printed against: drawn from until
    // the next print, whatever pages the font starts meanwhile.
    engine::Ref<PixelTexture> mPrintedPage;
};

}  // namespace toolkit
