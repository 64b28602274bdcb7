#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "core/speech/UserDictionary.h"

// The editor's hold on the user dictionary file in the per-user data
// directory: loads it, changes one word at a time and writes every change
// at once, so that a pronunciation the user sets survives a restart.
//
// The dictionary itself is shared as an immutable snapshot: a render on
// another thread keeps the snapshot it started with while the user goes on
// editing; each change makes a new one.
class UserPronunciations {
 public:
  static constexpr const char* kFileName = "ZT3 User Dictionary.txt";
  // The dictionary file in the per-user data directory; empty when there is no home.
  static std::string defaultPath();

  explicit UserPronunciations(std::string path = defaultPath());

  // (Re)reads the file. The report names unusable lines; they are kept in the file.
  UserDictionary::LoadReport load();

  // Checks the word and its phonemes, sets it and saves the file. Returns
  // why it was refused or could not be saved (nothing then changes, in
  // memory or on disk), empty on success.
  [[nodiscard]] std::string pronounce(std::string_view word, std::string_view phonemes);
  // Removes the word and saves; the same result. A word that is not there is no error.
  [[nodiscard]] std::string forget(std::string_view word);

  // The phoneme string a payload of this text would hold, the user's pronunciations applied.
  std::string phonemesOf(std::string_view text) const;
  // The current dictionary, for renderText on any thread.
  std::shared_ptr<const UserDictionary> snapshot() const { return dictionary_; }
  const std::string& path() const { return path_; }

 private:
  std::string commit(std::unique_ptr<UserDictionary> changed);

  std::string path_;
  std::shared_ptr<const UserDictionary> dictionary_;
};
