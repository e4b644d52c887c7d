/*
 * Turns a label's stored text into wrapped, measured and printed geometry. Changes set
 * mShouldProcess through MarkAsChanged, and ProcessText later wraps mText into mProcessed, settles
 * the final font size and measures the result; the accessors and PrintOffset run it on demand.
 * TextPrinter holds its settings in static members shared between labels, so UpdatePrinterSettings
 * must run before a wrap or print, and after any pending ProcessText. Emojis go to a child texture
 * layer whose geometry is written at the end of ProcessText. Fonts are either set directly or
 * loaded by name through UIAssetHost.
 */
#include "toolkit/text/UILabel.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Task.h"

#include "engine/Transform.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/render/UIAssetHost.h"
#include "toolkit/render/UIAssetImport.h"
#include "toolkit/text/LabelServices.h"

namespace toolkit {

using engine::Vector2;
using engine::Vector3;

namespace {
// Every occurrence, left to right, ordinal.
void ReplaceAll(std::string& text, const std::string& key, const std::string& value) {
    // An empty key is found at position 0 again and again without moving from, so the loop below
    // would never end.
    if (key.empty()) return;
    std::string out;
    size_t from = 0;
    // The search resumes behind the match in the source text, so inserted values are not scanned
    // again: replacing "a" by "aa" in "aba" gives "aabaa" and stops.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, from)) {
        out.append(text, from, at - from).append(value);
        from = at + key.size();
    }
    // The key is not empty, so any match moves from past 0; 0 here means nothing was found and the
    // text stays as it is.
    if (from == 0) return;
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

// The reference is taken by value so that the coroutine holds its own copy across the wait; it is
// tested afterwards because the label may be gone by the next frame.
engine::Task MarkLater(engine::Ref<UILabel> label) {
    co_await engine::NextFrame{};
    if (label) label->MarkAsChanged();
}
}  // namespace

UILabel::ReplaceWords& UILabel::replaceWordDic() {
    static ReplaceWords dic;
    return dic;
}

bool UILabel::AddReplaceWord(const std::string& key, const std::string& value) {
    if (key.empty()) return false;
    ReplaceWords& dic = replaceWordDic();
    // A linear search, since the list must keep its order of adding, which is the order SetText
    // applies the pairs in.
    for (const auto& [k, v] : dic)
        if (k == key) return false;
    dic.emplace_back(key, value);
    return true;
}

void UILabel::SetText(std::string t) {
    // Compared with the stored text, which holds the replacements.
    if (t == mText) return;
    if (t.empty()) {
        mText.clear();
        MarkAsChanged();
        ProcessText();
    } else {
        for (const auto& [key, value] : replaceWordDic()) ReplaceAll(t, key, value);
        mText = std::move(t);
        // MarkAsChanged sets the flag that ProcessText clears, so this order leaves the label
        // processed; reversed, the next read would wrap the text a second time.
        MarkAsChanged();
        ProcessText();
    }
    if (mUseEmojis) {
        // The emoji layer is laid out from this label's processed text: draw
        // both again once the frame has settled them.
        engine::Ref<UILabel> self(this);
        if (LabelServices* services = LabelServices::Find())
            services->RunAfterFrame([self] {
                if (self) self->MarkAsChanged();
            });
        else if (GetGameObject())
            StartTask(MarkLater(self));
    }
}

void UILabel::SetEmojiAlignment(TextPrinter::EmojiAlignment a) {
    if (a == mEmojiAlignment) return;
    mEmojiAlignment = a;
    MarkAsChanged();
    ProcessText();
}

void UILabel::SetUseEmojis(bool on) {
    mUseEmojis = on;
    MarkAsChanged();
}

std::shared_ptr<EmojiProvider> UILabel::emojiProvider() const {
    // With emojis off this hides a provider that is still stored in mEmojiProvider, so switching
    // them on again brings it back.
    if (!mUseEmojis) return nullptr;
    if (mEmojiProvider) return mEmojiProvider;
    return EmojiProvider::Default();
}

void UILabel::SetEmojiProvider(std::shared_ptr<EmojiProvider> p) {
    if (!mUseEmojis) return;
    mEmojiProvider = std::move(p);
    MarkAsChanged();
}

// Finds the layer by the child name that UpdateEmojis gives it, so a label whose reference is
// unset but which already has such a child reuses it instead of getting a second one. Null when
// there is no such child.
UITexture* UILabel::emojiTexture() {
    if (mEmojiTexture) return mEmojiTexture.get();
    if (engine::Transform* child = GetTransform()->Find("Emoji Texture")) {
        mEmojiTexture = engine::Ref<UITexture>(child->GetGameObject()->GetComponent<UITexture>());
    }
    return mEmojiTexture.get();
}

// Decides whether the text has emojis and keeps the layer in step: created on first need,
// refreshed and enabled while emojis are present, disabled but kept otherwise. It must run before
// UpdatePrinterSettings, which passes mHasEmojis and the provider on to the printer.
void UILabel::UpdateEmojis() {
    std::shared_ptr<EmojiProvider> provider = emojiProvider();
    if (mUseEmojis && provider && provider->HasEmojis(TextPrinter::ToUtf16(mText))) {
        mHasEmojis = true;
        UITexture* layer = emojiTexture();
        engine::Ref<PixelTexture> tex(provider->mainTexture());
        if (!layer) {
            engine::Ref<engine::GameObject> go = engine::GameObject::Create("Emoji Texture");
            go->SetLayer(GetGameObject()->GetLayer());
            go->GetTransform()->SetParent(GetTransform(), false);
            mEmojiTexture = go->AddComponent<UITexture>();
            layer = mEmojiTexture.get();
            layer->SetDepth(INT_MAX);
            layer->SetMainTexture(tex);
            // The layer's vertices come from PrintEmojiLayer, which writes them into its external
            // geometry.
            layer->fillGeometry = false;
            layer->SetPivot(mPivot);
            layer->SetDimensions(mWidth, mHeight);
            layer->SetAnchor(GetTransform(), 0, 0, 0, 0);
        } else {
            layer->SetPivot(mPivot);
            layer->SetMainTexture(tex);
            layer->fillGeometry = false;
            layer->MarkAsChanged();
            layer->SetEnabled(true);
        }
    } else {
        mHasEmojis = false;
        if (UITexture* layer = mEmojiTexture.get()) layer->SetEnabled(false);
    }
}

void UILabel::PrintEmojiLayer() {
    UITexture* layer = mEmojiTexture.get();
    if (!layer) return;
    UIGeometry& g = layer->externalGeometry();
    // Cleared before the font check, so a label that lost its font does not keep showing old
    // emojis.
    g.Clear();
    if (!mBitmapFont && !mFont) return;
    // PrintOffset may process the text and so change the final font size and the wrapped lines;
    // the printer settings are therefore taken after it.
    const Vector2 off = PrintOffset();
    UpdatePrinterSettings();
    // The processed text: the emojis must sit where Print left their gaps,
    // and only the processed text carries the wrap's line breaks.
    TextPrinter::PrintEmojis(mProcessed, g.verts, g.uvs, g.cols);
    for (Vector3& v : g.verts) {
        v.x += off.x;
        v.y += off.y;
    }
}

// Only flags the text; the wrapping waits for ProcessText, so several changes in a row cost one
// wrap unless something reads a result in between.
void UILabel::MarkAsChanged() {
    mShouldProcess = true;
    UIWidget::MarkAsChanged();
}

// Defines a setter that does nothing for an unchanged value, which spares the wrap. The parameter
// type is taken from the field and has to match the declaration in the class.
#define TOOLKIT_LABEL_SETTER(Name, field)   \
    void UILabel::Name(decltype(field) v) { \
        if (v == field) return;             \
        field = v;                          \
        MarkAsChanged();                    \
    }
TOOLKIT_LABEL_SETTER(SetSpacingX, mSpacingX)
TOOLKIT_LABEL_SETTER(SetSpacingY, mSpacingY)
TOOLKIT_LABEL_SETTER(SetAlignment, mAlignment)
TOOLKIT_LABEL_SETTER(SetOverflowMethod, mOverflow)
TOOLKIT_LABEL_SETTER(SetMaxLineCount, mMaxLines)
TOOLKIT_LABEL_SETTER(SetSupportEncoding, mEncoding)
#undef TOOLKIT_LABEL_SETTER

void UILabel::SetFontSize(int s) {
    // Clamped before the comparison, so asking for 300 when the size is already 256 counts as no
    // change.
    s = std::clamp(s, 0, 256);
    if (s == mFontSize) return;
    mFontSize = s;
    MarkAsChanged();
}

void UILabel::SetBitmapFont(engine::Ref<UIFont> f) {
    // The same font is a change too while a FontFace is set, because a label has one kind of font
    // at a time and the other has to be cleared.
    if (f == mBitmapFont && !mFont) return;
    mBitmapFont = std::move(f);
    mFont = nullptr;
    MarkAsChanged();
    if (panel()) panel()->SetDirty();
}

void UILabel::SetTrueTypeFont(engine::Ref<FontFace> f) {
    if (f == mFont && !mBitmapFont) return;
    mFont = std::move(f);
    mBitmapFont = nullptr;
    MarkAsChanged();
    if (panel()) panel()->SetDirty();
}

void UILabel::SetAmbiguousFont(engine::Object* font) {
    if (auto* bf = dynamic_cast<UIFont*>(font))
        SetBitmapFont(engine::Ref<UIFont>(bf));
    else if (auto* ff = dynamic_cast<FontFace*>(font))
        SetTrueTypeFont(engine::Ref<FontFace>(ff));
    else if (!font) {
        mBitmapFont = nullptr;
        mFont = nullptr;
        MarkAsChanged();
    }
}

// Copies this label's state into the printer's static members, overwriting what the previous label
// left there. It has to be repeated whenever mFinalFontSize or mHasEmojis changes, as ProcessText
// does while shrinking.
void UILabel::UpdatePrinterSettings() {
    // The printer's settings are the last label's; after an engine reset they
    // must not keep that label's emoji provider (and its atlas) alive.
    static const bool listening = [] {
        // The static initializer runs once per process, so the listener is registered by the first
        // label to get here and not again.
        engine::Engine::Instance().AddResetListener([] {
            TextPrinter::emojiProvider.reset();
            TextPrinter::bitmapFont = nullptr;
            TextPrinter::dynamicFont = nullptr;
        });
        return true;
    }();
    (void)listening;
    TextPrinter::bitmapFont = mBitmapFont.get();
    TextPrinter::dynamicFont = mFont.get();
    TextPrinter::fontSize = mFinalFontSize;
    TextPrinter::spacingX = mSpacingX;
    TextPrinter::spacingY = mSpacingY;
    TextPrinter::maxLines = mMaxLines;
    TextPrinter::alignment = mAlignment == Alignment::Automatic ? Alignment::Left : mAlignment;
    TextPrinter::encoding = mEncoding;
    TextPrinter::symbolStyle = symbolStyle;
    TextPrinter::tint = color();
    TextPrinter::hasEmojis = mHasEmojis;
    TextPrinter::emojiProvider = mHasEmojis ? emojiProvider() : nullptr;
    if (mHasEmojis) TextPrinter::emojiAlignment = mEmojiAlignment;
    // The limit 1000000 stands for no limit. ResizeFreely is bounded in neither direction,
    // ResizeHeight by width alone, and ShrinkContent and ClampContent by both.
    const bool wrapWidth = mOverflow != Overflow::ResizeFreely;
    const bool wrapHeight = mOverflow == Overflow::ShrinkContent || mOverflow == Overflow::ClampContent;
    TextPrinter::rectWidth = wrapWidth ? mWidth : 1000000;
    TextPrinter::rectHeight = wrapHeight ? mHeight : 1000000;
    TextPrinter::wrappedLines = mWrappedLines;
}

void UILabel::ProcessText() {
    // Cleared first because PrintEmojiLayer below calls PrintOffset, which would call ProcessText
    // again without end while the flag is set.
    mShouldProcess = false;
    UpdateEmojis();
    mFinalFontSize = mFontSize;
    UpdatePrinterSettings();
    mFits = TextPrinter::WrapText(mText, &mProcessed, &mWrappedLines);
    // Shrink: smaller sizes until the whole text fits (never below 1).
    while (!mFits && mOverflow == Overflow::ShrinkContent && mFinalFontSize > 1) {
        --mFinalFontSize;
        UpdatePrinterSettings();
        mFits = TextPrinter::WrapText(mText, &mProcessed, &mWrappedLines);
    }
    // UpdatePrinterSettings ran before the wrap and handed over the old line flags; measuring
    // needs those of the wrap just made.
    TextPrinter::wrappedLines = mWrappedLines;
    mPrinted = TextPrinter::CalculatePrintedSize(mProcessed);
    // The printed size is rounded up and kept at 2 or more, so 40.2 by 18 gives 41 by 18, and a
    // text that measures 0 still leaves a region of 2 by 2.
    if (mOverflow == Overflow::ResizeFreely) {
        mWidth = std::max(2, static_cast<int>(std::ceil(mPrinted.x)));
        mHeight = std::max(2, static_cast<int>(std::ceil(mPrinted.y)));
    } else if (mOverflow == Overflow::ResizeHeight) {
        mHeight = std::max(2, static_cast<int>(std::ceil(mPrinted.y)));
    }
    // Comes last because the offset of the emojis depends on mPrinted and on the height that may
    // just have been changed.
    if (mHasEmojis) PrintEmojiLayer();
}

const std::string& UILabel::processedText() {
    if (mShouldProcess) ProcessText();
    return mProcessed;
}

Vector2 UILabel::printedSize() {
    if (mShouldProcess) ProcessText();
    return mPrinted;
}

bool UILabel::fitsInRegion() {
    if (mShouldProcess) ProcessText();
    return mFits;
}

Vector2 UILabel::PrintOffset() {
    if (mShouldProcess) ProcessText();
    const engine::Vector4 d = drawingDimensions();
    // Pivot picks the vertical place of the block inside the region.
    const float slack = mHeight - mPrinted.y;
    const Vector2 o = pivotOffset();
    // Starts at the top edge and moves down by the unused height: with a height of 40 and a
    // printed height of 30, a pivot y of 0.5 lowers the text by 5 and 0 lowers it by 10. Any other
    // value keeps it at the top. Text taller than the region makes slack negative and moves up
    // instead.
    float y = d.w;
    if (o.y == 0.5f)
        y -= std::round(slack * 0.5f);
    else if (o.y == 0.0f)
        y -= slack;
    return {d.x, y};
}

FontFace* UILabel::DynamicFace() const {
    if (mFont) return mFont.get();
    return mBitmapFont ? mBitmapFont->dynamicFont.get() : nullptr;
}

// Appends the label's glyphs to the geometry and shifts just those by the print offset, leaving
// vertices that were there before untouched.
void UILabel::OnFill(UIGeometry& g) {
    if (!mBitmapFont && !mFont) return;
    const Vector2 off = PrintOffset();
    UpdatePrinterSettings();
    const size_t from = g.verts.size();
    // A bitmap font that is not dynamic has no glyph pages, so face stays null and the loop prints
    // once.
    FontFace* face = mBitmapFont && !mBitmapFont->isDynamic() ? nullptr : DynamicFace();
    // A page that fills up during the print leaves the first glyphs in the
    // previous page: print again, all into the new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int generation = face ? face->pageGeneration() : 0;
        // Drops the glyphs of a failed first attempt. One size serves the three arrays, so they
        // must have equal lengths on entry.
        g.verts.resize(from), g.uvs.resize(from), g.cols.resize(from);
        TextPrinter::Print(mProcessed, g);
        if (!face || face->pageGeneration() == generation) break;
    }
    // Read after the loop, so that material() draws from the page the last attempt ended on.
    mPrintedPage = face ? engine::Ref<PixelTexture>(face->page()) : nullptr;
    for (size_t i = from; i < g.verts.size(); ++i) {
        g.verts[i].x += off.x;
        g.verts[i].y += off.y;
    }
}

UIMaterial* UILabel::material() const {
    if (mBitmapFont && !mBitmapFont->isDynamic()) {
        if (mBitmapFont->atlas) return mBitmapFont->atlas->spriteMaterial();
        return mBitmapFont->material.get();
    }
    FontFace* f = DynamicFace();
    if (!f) return nullptr;
    // Before the first print there is no recorded page, and the font's current one is used.
    PixelTexture* page = mPrintedPage ? mPrintedPage.get() : f->page();
    // The material is cached and rebuilt only when the page it shows is no longer the one wanted;
    // the cache is mutable because this method is const.
    if (!mFontMaterial || mFontMaterial->mainTexture.get() != page)
        mFontMaterial = UIMaterial::Create(f->GetName(), engine::Ref<PixelTexture>(page));
    return mFontMaterial.get();
}

PixelTexture* UILabel::mainTexture() const {
    UIMaterial* m = material();
    return m ? m->mainTexture.get() : nullptr;
}

void UILabel::MakePixelPerfect() {
    if (mOverflow == Overflow::ResizeFreely || mOverflow == Overflow::ResizeHeight) {
        UIWidget::MakePixelPerfect();
        return;
    }
    const Overflow keep = mOverflow;
    // Processing once as ResizeFreely sets the width and height to the size of the unwrapped text.
    // The field is written directly, so the temporary mode does not mark the widget as changed.
    mOverflow = Overflow::ResizeFreely;
    ProcessText();
    mOverflow = keep;
    // The processed text now belongs to the temporary mode and has to be made again for the
    // restored one.
    mShouldProcess = true;
    UIWidget::MakePixelPerfect();
}

int UILabel::GetCharacterIndexAtPosition(Vector3 worldPos, bool precise) {
    if (mShouldProcess) ProcessText();
    const Vector3 local = GetTransform()->InverseTransformPoint(worldPos);
    const Vector2 off = PrintOffset();
    UpdatePrinterSettings();
    std::vector<Vector3> verts;
    std::vector<int> indices;
    // Moves the point into the printer's space by undoing the offset that OnFill adds.
    const Vector2 p(local.x - off.x, local.y - off.y);
    int processedIndex;
    if (precise) {
        TextPrinter::PrintExactCharacterPositions(mProcessed, verts, indices);
        processedIndex = TextPrinter::GetExactCharacterIndex(verts, indices, p);
    } else {
        TextPrinter::PrintApproximateCharacterPositions(mProcessed, verts, indices);
        processedIndex = TextPrinter::GetApproximateCharacterIndex(verts, indices, p);
    }
    if (processedIndex < 0) return -1;
    // Wrapping swaps spaces for breaks and may add breaks: map back by
    // counting the characters that are not added breaks.
    const std::u16string proc = TextPrinter::ToUtf16(mProcessed), orig = TextPrinter::ToUtf16(mText);
    size_t o = 0;
    // For "abcd" wrapped as "ab\ncd", processed index 3 is the "c": a and b advance o to 2, the
    // added break matches nothing, and the result is 2. The index refers to the stored text, after
    // word replacement.
    for (size_t i = 0; i < static_cast<size_t>(processedIndex) && i < proc.size(); ++i) {
        if (o < orig.size() && (proc[i] == orig[o] || (proc[i] == u'\n' && orig[o] == u' '))) ++o;
    }
    return static_cast<int>(o);
}

std::string UILabel::GetUrlAtCharacterIndex(int index) const {
    if (index < 0) return {};
    const std::u16string t = TextPrinter::ToUtf16(mText);
    if (static_cast<size_t>(index) >= t.size()) return {};
    // Takes the last opening tag at or before the index. In "[url=x]hi[/url]" the bracket is at 6
    // and the closing tag at 9, so indices 7 and 8 give "x" and the tags themselves give nothing.
    // Without a closing tag the link runs to the end of the text.
    const size_t open = t.rfind(u"[url=", static_cast<size_t>(index));
    if (open == std::u16string::npos) return {};
    const size_t close = t.find(u"[/url]", open);
    const size_t bracket = t.find(u']', open);
    if (bracket == std::u16string::npos || static_cast<size_t>(index) <= bracket) return {};
    if (close != std::u16string::npos && static_cast<size_t>(index) >= close) return {};
    return TextPrinter::ToUtf8(t.substr(open + 5, bracket - open - 5));
}

std::string UILabel::GetUrlAtPosition(Vector3 worldPos) {
    return GetUrlAtCharacterIndex(GetCharacterIndexAtPosition(worldPos, true));
}

void UILabel::Start() {
    UIWidget::Start();
    getFont();
}

// A bitmap font name takes precedence over a dynamic one. A font the host already keeps is set at
// once if it is of the matching kind; otherwise it is requested and arrives in OnFontLoaded.
void UILabel::getFont() {
    UIAssetHost* host = UIAssetHost::Get();
    if (!host) return;
    const bool bitmap = !m_strUIFontName.empty();
    const std::string& name = bitmap ? m_strUIFontName : m_strFontName;
    if (name.empty()) return;
    if (engine::Ref<engine::Object> kept = host->GetKept(name)) {
        auto* bf = dynamic_cast<UIFont*>(kept.get());
        auto* ff = dynamic_cast<FontFace*>(kept.get());
        if ((bitmap && bf) || (!bitmap && ff)) {
            SetAmbiguousFont(kept.get());
            return;
        }
    }
    // The callback holds a reference and tests it, since the label may be destroyed before the
    // font arrives.
    engine::Ref<UILabel> self(this);
    host->LoadFont(name, [self, bitmap](const std::string& assetName, engine::Ref<engine::Object> obj) {
        if (self) self->OnFontLoaded(assetName, obj.get(), bitmap);
    });
}

void UILabel::OnFontLoaded(const std::string& assetName, engine::Object* obj, bool bitmap) {
    engine::Object* font = nullptr;
    if (bitmap) {
        // A bitmap font arrives as a game object carrying a UIFont component, a dynamic one as the
        // FontFace itself. Anything else leaves the label's font as it was.
        auto* go = dynamic_cast<engine::GameObject*>(obj);
        font = go ? go->GetComponent<UIFont>().get() : nullptr;
    } else {
        font = dynamic_cast<FontFace*>(obj);
    }
    if (!font) return;
    // Kept under the name it was loaded by, so the next getFont for that name finds it without
    // loading.
    if (UIAssetHost* host = UIAssetHost::Get()) host->Keep(assetName, engine::Ref<engine::Object>(font));
    SetAmbiguousFont(font);
}

void UILabel::saveFont() {
    // The name must be recorded before the font is cleared below, as getFont needs it to load the
    // font again. With no font set, the stored names stay unchanged.
    if (mBitmapFont)
        m_strUIFontName =
            mBitmapFont->GetGameObject() ? mBitmapFont->GetGameObject()->GetName() : mBitmapFont->GetName();
    else if (mFont)
        m_strFontName = mFont->GetName();
    SetAmbiguousFont(nullptr);
}

void UILabel::DeclareFields(engine::Fields<UILabel>& f) {
    f.Base<UIWidget>()
        .Field("text", &UILabel::mText, &UILabel::SetText)
        .Field("fontSize", &UILabel::mFontSize, &UILabel::SetFontSize)
        .Field("spacingX", &UILabel::mSpacingX, &UILabel::SetSpacingX)
        .Field("spacingY", &UILabel::mSpacingY, &UILabel::SetSpacingY)
        .Field("maxLineCount", &UILabel::mMaxLines, &UILabel::SetMaxLineCount)
        .Field("supportEncoding", &UILabel::mEncoding, &UILabel::SetSupportEncoding)
        .Field("alignment", &UILabel::mAlignment, &UILabel::SetAlignment)
        .Field("overflowMethod", &UILabel::mOverflow, &UILabel::SetOverflowMethod)
        .Field("symbolStyle", &UILabel::symbolStyle)
        .Field("emojiAlignment", &UILabel::mEmojiAlignment, &UILabel::SetEmojiAlignment)
        .Field("useEmojis", &UILabel::mUseEmojis, &UILabel::SetUseEmojis)
        .Custom("font", &UIAssetImport::SetLabelField)
        .Field("m_strUIFontName", &UILabel::m_strUIFontName)
        .Field("m_strFontName", &UILabel::m_strFontName);
}

void UILabel::CopyFrom(const engine::Component& source) {
    UIWidget::CopyFrom(source);
    // The cast is unchecked, so the source must be a UILabel.
    const auto& o = static_cast<const UILabel&>(source);
    mBitmapFont = o.mBitmapFont;
    mFont = o.mFont;
    mEmojiProvider = o.mEmojiProvider;
    // The copied fonts invalidate whatever text was processed before, so it is made again on the
    // next read.
    mShouldProcess = true;
}

}  // namespace toolkit
