#pragma once
// The search of the lookup window: a row is found when one of its cells contains the searched
// text, without regard to letter case and to simplified or traditional characters (宏远 finds
// 宏遠 and 宏遠 finds 宏远). Both sides are folded to simplified characters through OpenCC; the
// converter is built once per process, and without OpenCC's data texts compare as they are.

#include <string>
#include <string_view>
#include <vector>

namespace zrv {

class LookupSearch {
public:
    explicit LookupSearch(std::string_view text);

    bool Empty() const { return folded_.empty(); }
    bool Matches(const std::vector<std::string>& cells) const;
    bool Matches(std::string_view cell) const;

    // Cells folded beforehand (Fold): a window that searches its rows at every key stroke folds
    // them once.
    bool MatchesFolded(const std::vector<std::string>& foldedCells) const;

    // The text in simplified characters and lower-case letters.
    static std::string Fold(std::string_view text);
    static std::vector<std::string> Fold(const std::vector<std::string>& cells);

private:
    std::string folded_;
};

} // namespace zrv
