/*
 * Edits the user dictionary by copying it: pronounce and forget change a private copy of the
 * current one, and commit saves that copy before making it current. Holders of an earlier snapshot
 * keep what they have, and a refused word or a failed save leaves the current one as it was.
 * dictionary_ starts as an empty dictionary and is never null, so the copying needs no check.
 */
#include "core/shell/UserPronunciations.h"

#include "core/shell/UserDataDirectory.h"
#include "core/speech/SpeechPayload.h"

std::string UserPronunciations::defaultPath() {
  const std::string directory = userDataDirectory();
  return directory.empty() ? std::string() : directory + "/" + kFileName;
}

UserPronunciations::UserPronunciations(std::string path)
    : path_(std::move(path)), dictionary_(std::make_shared<const UserDictionary>()) {}

UserDictionary::LoadReport UserPronunciations::load() {
  auto loaded = std::make_shared<UserDictionary>();
  UserDictionary::LoadReport report;
  if (path_.empty())
    report.error = "there is no per-user folder for the dictionary (HOME is not set)";
  else
    report = loaded->load(path_);
  // Takes over whatever the report says; with an empty path it is an empty dictionary.
  dictionary_ = std::move(loaded);
  return report;
}

std::string UserPronunciations::commit(std::unique_ptr<UserDictionary> changed) {
  if (path_.empty()) return "there is no per-user folder for the dictionary (HOME is not set)";
  if (std::string problem = changed->save(path_); !problem.empty()) return problem;
  dictionary_ = std::move(changed);
  return {};
}

std::string UserPronunciations::pronounce(std::string_view word, std::string_view phonemes) {
  auto changed = std::make_unique<UserDictionary>(*dictionary_);
  if (std::string problem = changed->setPronunciation(word, phonemes); !problem.empty()) return problem;
  return commit(std::move(changed));
}

std::string UserPronunciations::forget(std::string_view word) {
  auto changed = std::make_unique<UserDictionary>(*dictionary_);
  // Returns before commit, so an absent word causes no write and succeeds even with an empty path.
  if (!changed->remove(word)) return {};
  return commit(std::move(changed));
}

std::string UserPronunciations::phonemesOf(std::string_view text) const {
  return payloadPhonemes(text, dictionary_.get());
}
