#pragma once
// Words for the script API reference: parameter names and one line on what
// a member does, for the classes a first game uses. The binder knows each
// member's kinds and counts; these add what it cannot know. The reference
// tests check that each entry names a member that exists, with as many
// names as the member takes.

#include <string>
#include <vector>

struct ExportWord {
    const char* cls;
    const char* member;
    // The longest overload's parameter names, "key, value" (shorter overloads
    // take the first ones); for a raw function its whole parameter list with
    // kinds, "key: string, value: value".
    const char* params;
    // What a raw function returns ("" when the binder says, or for nothing).
    const char* returns;
    const char* text;
};

class ExportWords {
public:
    static const std::vector<ExportWord>& All();
    static const ExportWord* Find(const std::string& cls, const std::string& member);
    // A line on the class itself, or null.
    static const char* About(const std::string& cls);
    // The classes whose every member has words.
    static const std::vector<std::string>& DescribedClasses();
};
