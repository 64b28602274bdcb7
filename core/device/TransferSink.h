#pragma once
#include <string>

// Where device transfers report, without knowing who shows it: the editor
// drives its status line, gauge and busy cursor and sends errors to its log;
// the command-line tool draws a progress bar and prints errors on stderr.
// Every operation has a quiet default, except errors, which go to stderr.
class TransferSink {
 public:
  virtual ~TransferSink() = default;

  // An error record: the source file, line and function that met it.
  virtual void logError(const char* file, int line, const char* function, const std::string& text);
  // The one-line status text ("Sending wavetable data", "Ready", "Error", ...).
  virtual void setStatus(const std::string& text) {}
  // The progress gauge: shown or hidden, and its value 0..100.
  virtual void showProgress(bool shown) {}
  virtual void setProgress(int percent) {}
  // Busy while data moves (the editor shows its busy cursor).
  virtual void setBusy(bool busy) {}
  // Asked between chunks: true stops the transfer (the user pressed Cancel).
  virtual bool cancelRequested() { return false; }
};

#define ZT3_LOG_ERROR(sink, text) (sink).logError(__FILE__, __LINE__, __func__, (text))
