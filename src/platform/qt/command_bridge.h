#pragma once
// The object a window's page talks to over the web channel: calls in, replies and events
// out. One per window, living on the main thread.

#include <QObject>
#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace brenvoly {

class QtShell;
class ShellWindow;

class CommandBridge final : public QObject {
  Q_OBJECT

 public:
  CommandBridge(ShellWindow& window, QtShell& shell);

  // Called by the page's script.
  Q_INVOKABLE void invoke(int call_id, const QString& command, const QString& arguments_json);

  void answer(int call_id, bool succeeded, std::string_view json);

  void add_listener(std::uint32_t listener_id, std::string event);
  void remove_listener(std::uint32_t listener_id);
  // A new page starts without listeners.
  void remove_all_listeners() { listeners_.clear(); }
  bool listens_for(std::string_view event) const;
  // Sends the event to the page when it listens for it.
  void deliver_event(std::string_view event, std::string_view payload_json);

 signals:
  void replied(int call_id, bool succeeded, const QString& json);
  void eventEmitted(const QString& event, const QString& payload_json);

 private:
  ShellWindow& window_;
  QtShell& shell_;
  std::map<std::uint32_t, std::string> listeners_;
};

}  // namespace brenvoly
