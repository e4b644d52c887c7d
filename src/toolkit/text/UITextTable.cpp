/*
 * Holds one table of texts per language, filled by Load or from a comma-separated sheet, and looks
 * keys up in the current language. The language is resolved on first use from the saved
 * preference, else from the first language loaded. Loading the current language or switching to
 * another refreshes the enabled localized labels.
 */
#include "toolkit/text/UITextTable.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "toolkit/text/UILocalizedLabel.h"

namespace toolkit {

namespace {
struct Store {
    std::map<std::string, std::map<std::string, std::string>> tables;
    std::vector<std::string> order;
    std::string language;
};
Store& S() {
    static Store s;
    return s;
}

// One record of a comma-separated sheet; quotes may hold commas, line
// breaks and doubled quotes. False on an unterminated quote.
bool NextRecord(std::string_view& in, std::vector<std::string>* out) {
    out->clear();
    std::string field;
    bool quoted = false, any = false;
    size_t i = 0;
    for (; i < in.size(); ++i) {
        const char c = in[i];
        any = true;
        if (quoted) {
            // A doubled quote is tested before a single one, which would end the quoting:
            // "b,""c""" inside quotes reads as b,"c".
            if (c == '"' && i + 1 < in.size() && in[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out->push_back(std::move(field));
            field.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < in.size() && in[i + 1] == '\n') ++i;
            ++i;
            break;
        } else {
            field += c;
        }
    }
    if (quoted) return false;
    // A blank line still yields one empty field; no fields at all means the input was already
    // empty.
    if (any) out->push_back(std::move(field));
    in.remove_prefix(std::min(i, in.size()));
    return true;
}

}  // namespace

void UITextTable::Load(const std::string& language, std::map<std::string, std::string> table) {
    Store& s = S();
    // Must precede the assignment below, which creates the entry; a reloaded language keeps its
    // first place in the order.
    if (!s.tables.count(language)) s.order.push_back(language);
    s.tables[language] = std::move(table);
    if (language == UITextTable::language()) UILocalizedLabel::RefreshAll();
}

bool UITextTable::LoadSheet(std::string_view csv) {
    std::vector<std::string> header, row;
    if (!NextRecord(csv, &header) || header.size() < 2) {
        engine::Log::Error("UITextTable: the sheet has no header row");
        return false;
    }
    // Rows are gathered here first, so an error in a later row leaves the loaded tables untouched.
    std::vector<std::map<std::string, std::string>> tables(header.size() - 1);
    // Counts records with the header as 1, so a quoted line break does not advance it.
    int line = 1;
    while (!csv.empty()) {
        ++line;
        if (!NextRecord(csv, &row)) {
            engine::Log::Error("UITextTable: unterminated quote in row " + std::to_string(line));
            return false;
        }
        if (row.empty() || (row.size() == 1 && row[0].empty())) continue;
        if (row.size() > header.size()) {
            engine::Log::Error("UITextTable: row " + std::to_string(line) + " has more fields than the header");
            return false;
        }
        // A short row leaves the remaining languages without the key, and Get then returns the key
        // itself. A repeated key takes the later row's value.
        for (size_t c = 1; c < row.size(); ++c) tables[c - 1][row[0]] = row[c];
    }
    for (size_t c = 1; c < header.size(); ++c) Load(header[c], std::move(tables[c - 1]));
    return true;
}

std::vector<std::string> UITextTable::knownLanguages() { return S().order; }

const std::string& UITextTable::language() {
    Store& s = S();
    if (s.language.empty()) {
        s.language = engine::PlayerPrefs::GetString(kLanguageKey);
        if (s.language.empty() && !s.order.empty()) s.language = s.order.front();
    }
    return s.language;
}

bool UITextTable::SetLanguage(const std::string& lang) {
    Store& s = S();
    // An unknown language is refused before anything is stored or saved.
    if (!s.tables.count(lang)) return false;
    s.language = lang;
    engine::PlayerPrefs::SetString(kLanguageKey, lang);
    UILocalizedLabel::RefreshAll();
    return true;
}

std::string UITextTable::Get(const std::string& key) {
    Store& s = S();
    auto t = s.tables.find(language());
    if (t == s.tables.end()) return key;
    auto v = t->second.find(key);
    return v == t->second.end() ? key : v->second;
}

bool UITextTable::Exists(const std::string& key) {
    Store& s = S();
    auto t = s.tables.find(language());
    return t != s.tables.end() && t->second.count(key) > 0;
}

void UITextTable::Clear() {
    Store& s = S();
    s.tables.clear();
    s.order.clear();
    // Only the cached choice is dropped; the saved preference remains and is read again by the
    // next language() call.
    s.language.clear();
}

}  // namespace toolkit
