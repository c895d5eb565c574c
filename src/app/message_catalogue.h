// A GNU gettext message catalogue (.mo) of interface texts: the English
// text is the key. The file comes from outside the program, so every count
// and offset is checked against the file before it is used, and a
// catalogue that is not wholly UTF-8 is refused (the interface stays in
// English) rather than shown garbled.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace plenova {

class TMessageCatalogue {
  public:
    // The catalogue in bytes, or nullopt with the reason in failure.
    static std::optional<TMessageCatalogue> Parse(std::string_view bytes, std::string& failure);
    // The same for a file (at most 64 MiB).
    static std::optional<TMessageCatalogue> Load(const std::string& path, std::string& failure);

    // The translation of english, or nullptr when the catalogue has none.
    const std::string* Find(std::string_view english) const;
    size_t Size() const { return FMessages.size(); }
    // Every English text with its translation (the header entry left out).
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        for (const auto& [english, translated] : FMessages)
            visit(english, translated);
    }

  private:
    struct THash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, std::string, THash, std::equal_to<>> FMessages;
};

}  // namespace plenova
