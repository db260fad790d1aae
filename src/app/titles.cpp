/*
 * Fills the Titles struct with the interface's Arabic strings, each passed through utf8_support
 * once so that drawing code can use the stored result. The work is split in two: one function
 * returns a new struct, the other adds the about texts to a struct that already exists.
 */
#include "app/titles.h"

#include "text/shaper.h"

namespace murattal {

// The three about fields are left as Titles initialises them, so assigning this result over a
// filled struct drops its about texts; shape_about_texts has to run afterwards.
Titles shape_interface_titles() {
  Titles t;
  t.appTitle = utf8_support(kAppTitleText);
  t.all_title = utf8_support("كل القائمة");
  t.fav_title = utf8_support("المفضلة");
  t.download_title = utf8_support("المنزلة");
  t.history_title = utf8_support("المشغل حديثا");
  t.freq_title = utf8_support("الاكثر تشغيلا");
  t.my_list_title = utf8_support("قائمتي");
  t.alpha_title = utf8_support("درجة الالوان");
  t.setting_title = utf8_support("الضبط");
  t.about_title = utf8_support("عن التطبيق");
  t.clean_download_title = utf8_support("التنزيلات والذاكرة");
  t.downloadTitle = utf8_support("جاري تنزيل الملفات");
  t.downloadTitle2 = utf8_support("يتم تنزيل الملفات لمرة واحدة فقط");
  t.unpackTitle = utf8_support("جاري فك الضغط");
  t.cancel_title = utf8_support("الغاء");
  t.select_songer_title = utf8_support("اختيار القارئ");
  t.clean_data_title = utf8_support("مسح قوائم التشغيل");
  t.selectplaylist_title = utf8_support("اختر قائمة تشغيل");
  t.clean_artist_song_title = utf8_support("مسح الملفات المنزلة");
  t.download_artist_song_title = utf8_support("تنزيل السور");
  t.select_artist_song_title = utf8_support("اختيار الجزء للتنزيل");
  t.select_delete_Artitsi_title = utf8_support("اختيار القارئ للحذف");
  // The last three entries copy titles shaped above, so this line must stay below those
  // assignments, or the entries would be empty.
  t.playlist_todelete = {utf8_support("اختيار قائمة تشغيل ...."), utf8_support("كل قوائم التشغيل"),
                         t.history_title, t.freq_title, t.my_list_title};
  t.sleep_title = utf8_support("مؤقت النوم");
  t.end_of_sura_title = utf8_support("نهاية السورة");
  t.continuous_title = utf8_support("تشغيل متتابع");
  return t;
}

void shape_about_texts(Titles& t) {
  t.about_app = utf8_support("تطبيق");
  t.about_text = utf8_support("من تصميم وبرمجة فيلوران");
  t.about_about = utf8_support("للاتصال بنا عبر فيس بوك");
}

}  // namespace murattal
