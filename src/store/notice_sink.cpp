// The store's notices and the texts the engine shows for them.
#include "store/notice_sink.h"

#include <algorithm>

namespace murattal {

void record_notice(const StoreIo& io, NoticeKind kind, const std::filesystem::path& file) {
  if (io.notices == nullptr) return;
  Notice notice{kind, file};
  // A file fails the same way on every write; one entry is enough.
  for (const Notice& n : *io.notices)
    if (n == notice) return;
  io.notices->push_back(std::move(notice));
}

std::vector<Notice> take_new_notices(StoreNotices& notices) {
  std::vector<Notice> fresh;
  for (Notice& n : notices.pending) {
    if (std::find(notices.shown.begin(), notices.shown.end(), n) != notices.shown.end()) continue;
    notices.shown.push_back(n);
    fresh.push_back(std::move(n));
  }
  notices.pending.clear();
  return fresh;
}

namespace {

// What the user is told of each kind, before the files it names.
std::string_view notice_lead(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::set_aside:
      return "وُجد ملف تالف فحُفظت نسخته جانبًا، واستُعمل ما أمكن قراءته منه والقيم الافتراضية لما سواه:";
    case NoticeKind::unreadable:
      return "تعذّرت قراءة ملف، فاستُعملت قيمه الافتراضية:";
    case NoticeKind::cannot_save:
      return "تعذّر الحفظ، فلن تبقى التغييرات بعد إغلاق التطبيق:";
  }
  return {};
}

}  // namespace

std::vector<std::string> notice_messages(const std::vector<Notice>& notices) {
  std::vector<NoticeKind> kinds;
  for (const Notice& n : notices)
    if (std::find(kinds.begin(), kinds.end(), n.kind) == kinds.end()) kinds.push_back(n.kind);
  std::vector<std::string> messages;
  for (const NoticeKind kind : kinds) {
    // A file's name on a line of its own, which the dialog draws in its Latin font.
    std::string text(notice_lead(kind));
    for (const Notice& n : notices)
      if (n.kind == kind) text += "\n" + n.path.string();
    messages.push_back(std::move(text));
  }
  return messages;
}

std::string notice_log_line(const Notice& notice) {
  const std::string path = notice.path.string();
  switch (notice.kind) {
    case NoticeKind::set_aside:
      return "murattal: a damaged data file was kept aside as " + path + "; its readable values are used";
    case NoticeKind::unreadable:
      return "murattal: cannot read " + path + "; using the defaults";
    case NoticeKind::cannot_save:
      return "murattal: cannot save " + path + "; changes are not kept";
  }
  return "murattal: " + path;
}

}  // namespace murattal
