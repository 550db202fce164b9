// Interface texts of the twenty languages, as plain data.
// Owns: the language codes, the text keys and every text, position for position with the keys.
// Not here: choosing a language's texts and the look-ups (loc_text.cpp), rendering (text_image.cpp).
// Texts are stored exactly as translators wrote them, punctuation and spacing included: the space before
// French "?" and "!", the typographic apostrophe of "D’autres jeux", the shared word for "ok" and "yes" in
// Hebrew, Korean and Chinese, and the traditional-script rating line of Chinese.
#include "game/locale/text_tables.hpp"

namespace game {

const std::array<std::string_view, LOC_KEY_COUNT> LOC_KEYS = {
    "exit", "leave_feedback", "like_game", "no_internet", "ok", "other_games",
    "rate_it", "rate_us", "yes", "privacy_policy", "terms_of_use"};

// One row a language, in the key order of LOC_KEYS; the row order is the order of the language codes.
const std::array<loc_language, LOC_LANGUAGE_COUNT> LOC_TEXTS = {{
    {"ru", {"Вы уверены, что хотите выйти?", "Оставьте отзыв", "Нравится наша игра?", "Упс. Вы не подключены к интернету!", "Ок", "Другие игры", "Оцени!", "Оцените нас", "Да", "Политика конфиденциальности", "Условия использования"}},
    {"en", {"Are you sure you want to quit?", "Leave feedback", "Did you like our game?", "Oops. No internet connection!", "OK", "Other games", "Rate it!", "Rate us", "Yes", "Privacy policy", "Terms of use"}},
    {"ar", {"هل أنت واثق من أنك تريد الاغلاق؟", "اترك تعليقا", "هل أحببت لعبتنا؟", "نعتذر. لا يوجد اتصال بالإنترنت!", "حسناً", "ألعاب أخرى", "قَيمه!", "ضع تقييما لنا", "نعم", "سياسة الخصوصية", "شروط الاستخدام"}},
    {"de", {"Bist du sicher, dass du aufhören willst?", "Hinterlasse eine Beurteilung", "Gefällt Ihnen unser Spiel?", "Hoppla. Keine Internetverbindung!", "OK", "Andere Spiele", "Bewerte es!", "Bewerte uns", "Ja", "Datenschutzerklärung", "Nutzungsbedingungen"}},
    {"es", {"¿Seguro que quieres salir?", "Deja un comentario", "¿Le gusta nuestro juego?", "¡Ups! ¡No hay conexión a internet!", "OK", "Otros juegos", "¡Califícalo!", "Califícanos", "Sí", "Políticas de privacidad", "Términos de uso"}},
    {"fa", {"آیا مطمئن هستی که می خواهی بازی را ترک کنی؟", "نظر بدهید", "بازی ما را دوست داشتید؟", "اوه...اتصال شبکه یافت نشد!", "اوکی", "بازیهای دیگر", "امتیاز دهید!", "به ما امتیاز بدهید", "بله", "پالیسی حریم خصوصی", "شرایط استفاده"}},
    {"fr", {"Êtes-vous sûr de vouloir quitter?", "Laissez un commentaire", "Aimez-vous notre jeu ?", "Oups. Pas de connexion internet !", "D'accord", "D’autres jeux", "Notez-le !", "Évaluez-nous", "Oui", "Politique de confidentialité", "Conditions d'utilisation"}},
    {"he", {"האם אתה בטוח רוצה לצאת?", "השאר משוב", "האם אתה אוהב את המשחק שלנו?", "אופס. אין חיבור אינטרנט!", "כן", "משחקים נוספים", "דרג!", "דרג אותנו", "כן", "מדיניות פרטיות", "תנאי שימוש"}},
    {"id", {"Anda yakin ingin keluar?", "Beri masukan", "Apakah Anda menyukai permainan kami?", "Ups. Tidak ada koneksi internet!", "OK", "Berbagai permainan lain", "Beri penilaian!", "Beri kami nilai", "Ya", "Kebijakan privasi", "Ketentuan layanan"}},
    {"it", {"Conferma per uscire", "Lascia il tuo feedback", "Ti è piaciuto il nostro gioco?", "Ops, Nessuna connessione Internet rilevata!", "OK", "Altri giochi", "Dai un voto!", "Dacci una valutazione", "Sì", "Informativa privacy", "Condizioni di utilizzo"}},
    {"ko", {"정말 그만두시겠어요?", "피드백 남기기", "우리 게임이 마음에 들었나요?", "죄송합니다. 인터넷에 연결되지 않음!", "네", "다른 게임", "평가하세요!", "평가하기", "네", "개인 정보 보호 정책", "이용 약관"}},
    {"nl", {"Weet je zeker dat je wilt stoppen?", "Laat feedback achter", "Vond je ons spel leuk?", "Oeps. Geen internetverbinding!", "OK", "Andere spellen", "Beoordelen!", "Beoordeel ons", "Ja", "Privacybeleid", "Gebruiksvoorwaarden"}},
    {"pl", {"Czy na pewno chcesz wyjść?", "Zostaw opinię", "Czy podoba ci się nasza gra?", "Ups... nie masz połączenia z Internetem!", "Ok", "Inne gry", "Oceń!", "Oceń nas", "Tak", "Polityka prywatności", "Zasady korzystania"}},
    {"pt", {"Você tem certeza de que quer sair?", "Deixe seu comentário", "Curti nosso jogo?", "Ops. Sem ligação à internet!", "OK", "Outros jogos", "Avalie!", "Avalie-nos", "Sim", "Política de privacidade", "Termos de uso"}},
    {"ro", {"Sigur vreți să părăsiți jocul?", "Lăsați o recenzie", "Vă place jocul nostru?", "Ups. Nu există nici o conexiune la internet!", "Ok", "Alte jocuri", "Evaluați!", "Evaluează acest joc", "Da", "Politica de confidențialitate", "Termeni de utilizare"}},
    {"th", {"คุณแน่ใจหรือว่าคุณต้องการออก?", "แสดงความคิดเห็น", "คุณชอบเกมของเราไหม?", "อุ๊ปส์ ไม่มีการเชื่อมต่ออินเทอร์เน็ต!", "ตกลง", "เกมอื่น ๆ", "ให้คะแนนเลย!", "ให้คะแนนเรา", "ใช่", "นโยบายความเป็นส่วนตัว", "ข้อตกลงในการใช้งาน"}},
    {"tr", {"Çıkmak istediğine emin misin?", "Geribildirim bırakın", "Oyunumuzu beğendiniz mi?", "Ups. İnternet bağlantısı yok!", "Tamam", "Diğer oyunlar", "Oy verin!", "Bizi değerlendirin", "Evet", "Gizlilik politikası", "Kullanım şartları"}},
    {"uk", {"Ви впевнені, що бажаєте вийти?", "Залиште відгук", "Подобається наша гра?", "Ой... Ви не підключені до інтернету!", "Ок", "Інші ігри", "Оціни!", "Оцініть нас", "Так", "Політика конфіденційності", "Умови використання"}},
    {"vi", {"Bạn có chắc muốn thoát!", "Để lại phản hồi", "Bạn có thích trò chơi của chúng tôi?", "Ôi. Không có kết nối internet!", "OK", "Các trò chơi khác", "Đánh giá!", "Đánh giá chúng tôi", "Có", "Chính sách riêng tư", "Điều khoản sử dụng"}},
    {"zh", {"你确定你要退出吗？", "留下反馈", "你喜欢我们的游戏吗？", "哎呀，无网络连接！", "好", "其他游戏", "請給我們評價吧!", "给我们评分", "好", "隐私政策", "使用条款"}},
}};

// Long paragraph texts of get_text(), by key, each with its texts by language code. No screen needs one yet.
const std::vector<loc_paragraph> LOC_PARAGRAPHS = {};

}  // namespace game
