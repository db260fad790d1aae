// The store's notices and the texts the engine shows for them.
#include "store/notice_sink.h"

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
    bool& shown = notices.shown[static_cast<size_t>(n.kind)];
    if (shown) continue;
    shown = true;
    fresh.push_back(std::move(n));
  }
  notices.pending.clear();
  return fresh;
}

std::string notice_message(const Notice& notice) {
  const std::string path = notice.path.string();
  switch (notice.kind) {
    case NoticeKind::set_aside:
      return "وُجد ملف تالف فحُفظت نسخته جانبًا، وبدأ التطبيق بالقيم الافتراضية: " + path;
    case NoticeKind::unreadable:
      return "تعذّرت قراءة ملف، فاستُعملت القيم الافتراضية: " + path;
    case NoticeKind::cannot_save:
      return "تعذّر الحفظ، فلن تبقى التغييرات بعد إغلاق التطبيق: " + path;
  }
  return path;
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
