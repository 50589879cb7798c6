"""Seeded text for the generated documents: word lists and sentences in English, German
and French, and short paragraphs in Hebrew, Arabic, Chinese and Japanese.

Every generator takes its own random.Random, so that one document's text does not depend
on how many other documents were written before it. None of the words needs escaping in
LaTeX or XML: no backslash, brace, ampersand, percent, dollar, hash, tilde, caret,
underscore or angle bracket, and no high punctuation (: ; ! ?) whose spacing differs
between French and English typesetting.
"""

import random

ENGLISH = """
the of and to in a is that for it as was with be by on not he this are or his from at
which but have an they you were her she there been one all we their has would when
if so no will more out up into do any your what some can only other new time could
these two may first then like over such our man me even most made after also did
many before must through back years where much way well down should because each
just those people how too little state good very make world still own see men work
long get here between both life being under never day same another know while last
might us great old year off come since against go came right used take three
settlers river harbour village valley mountain northern southern winter summer market
merchant council bridge library garden orchard meadow lantern window journey letter
quarrel festival harvest weather morning evening history account record chapter
building foundation question answer reason measure distance surface pressure
temperature mixture solution method result pattern example evidence argument theory
observation experiment instrument laboratory committee government population
agriculture industry railway engine factory workshop carpenter blacksmith shepherd
fisherman traveller stranger neighbour household kitchen chimney cellar staircase
corridor courtyard boundary territory province capital cathedral monastery fortress
treasury document manuscript parchment signature testimony agreement settlement
declaration expedition navigation compass horizon coastline peninsula archipelago
lighthouse shipwreck voyage cargo anchor current tide season drought flood famine
remarkable considerable comfortable reasonable responsible independent
particularly immediately gradually eventually occasionally unfortunately
approximately significantly considerably nevertheless notwithstanding furthermore
understand remember consider describe discover establish maintain continue
represent demonstrate investigate accommodate distinguish encourage
internationalisation representation characteristic responsibility circumstances
administration transportation correspondence photographic extraordinary
""".split()

GERMAN = """
der die das und in den von zu mit sich des auf für ist im dem nicht ein eine als auch
es an er hat aus bei sind noch nach wie einem über einen so zum war haben nur oder aber
vor zur bis mehr durch man sein wurde sei wird wenn ihre dann unter wir soll ich eines
kann gegen vom schon wenn habe seine ihre dass während ohne weil damit sowie jedoch
früher später über hinüber gegenüber natürlich schließlich möglich gemäß außerdem
größer kürzer länger schöner müssen können dürfen würden hätten wäre fließen
Straße Größe Übung Äpfel Öl Müller Bäcker Brücke Hütte Mühle Küche Tür Schlüssel
Fußball Grüße Maß Spaß Fluss Schloss Gewässer Flüsse Söhne Töchter Bücher Häuser
Dörfer Wälder Gärten Nächte Städte Länder Märkte Füße Blätter Vögel Böden Höfe
Donaudampfschifffahrt Schifffahrt Bundesstraße Rechtsschutzversicherung
Geschwindigkeitsbegrenzung Arbeitsgemeinschaft Verantwortungsbewusstsein
Gemeinde Landschaft Wirtschaft Gesellschaft Verwaltung Entwicklung Forschung
Zeitung Erfahrung Bedeutung Ordnung Rechnung Wohnung Mannschaft Wissenschaft
Kaufmann Handwerker Bürgermeister Lehrer Schüler Ärztin Försterin Köchin Müllerin
Winter Sommer Frühling Herbst Morgen Abend Nacht Wetter Regen Schnee Nebel Gewitter
Haus Garten Dorf Stadt Land Fluss Berg Tal Wald Feld Wiese Weg Markt Kirche Rathaus
alt neu groß klein lang kurz hoch tief warm kalt früh spät schnell langsam ruhig
grün blau weiß schwarz gelb rot dunkel hell fröhlich traurig müde wach stark schwach
gehen kommen sehen hören sagen fragen antworten arbeiten wohnen bauen tragen fahren
führen öffnen schließen zählen wählen fühlen prüfen üben lösen grüßen begrüßen
""".split()

FRENCH = """
le la les de des du un une et à en dans que qui pour par sur avec ne pas plus au aux
ce cette ces son sa ses leur leurs nous vous ils elles il elle on est sont était
été être avoir fait faire dit dire peut pouvoir doit devoir comme mais ou donc car
afin efficace efficacité office officier fleur fleuve flamme fille filet fin finir
affiche affiner suffisant difficile difficulté affluence souffle souffler officiel
chiffre chiffrer offrir offert effort effet effacer réflexion influence conflit
fief profit profiter flottant ruffian baffle sifflet gaffe griffe coffre étoffe
été première deuxième déjà après très où là voilà château forêt fenêtre hôpital
hôtel île maître âme goût août côte côté rôle pâte tâche bâtiment élève étude
économie société université éducation électricité équipe événement expérience
théâtre musée église cathédrale marché jardin maison village ville campagne rivière
montagne vallée plage mer ciel soleil lune étoile nuage pluie neige vent saison
printemps été automne hiver matin soir nuit journée semaine année siècle histoire
grand petit beau belle nouveau nouvelle vieux vieille long longue haut haute bas
heureux heureuse célèbre général générale légère léger fidèle réel réelle
français française européen européenne naïf naïve noël
""".split()

# Short Hebrew, Arabic, Chinese and Japanese texts: lists of words or phrases that
# are joined into sentences.
HEBREW = """
שלום עולם ספר בית עיר ארץ מים לחם אור חושך יום לילה בוקר ערב שמש ירח כוכב ים נהר
הר עץ פרח גן שדה דרך רחוב חלון דלת שולחן כיסא מכתב מילה שפה אהבה חכמה שמחה
גדול קטן חדש ישן טוב יפה חם קר ארוך קצר
הולך בא רואה שומע כותב קורא לומד עובד חושב אומר
""".split()

ARABIC = """
السلام عليكم كتاب بيت مدينة أرض ماء خبز نور ظلام يوم ليل صباح مساء شمس قمر نجم
بحر نهر جبل شجرة زهرة حديقة حقل طريق شارع نافذة باب طاولة كرسي رسالة كلمة لغة
محبة حكمة فرح كبير صغير جديد قديم جميل حار بارد طويل قصير يذهب يأتي يرى يسمع
يكتب يقرأ يتعلم يعمل يفكر يقول المعلم الطالب المكتبة الجامعة السوق القرية
""".split()

CHINESE = """
我们 今天 明天 学校 老师 学生 朋友 家庭 城市 国家 时间 地方 问题 工作 生活 文化
历史 语言 文字 书本 图书馆 公园 河流 山脉 天气 春天 夏天 秋天 冬天 早上 晚上
喜欢 学习 阅读 写作 旅行 研究 发展 建设 重要 美丽 安静 热闹 简单 复杂 开始 结束
""".split()

JAPANESE = """
私 たち 今日 明日 学校 先生 学生 友達 家族 町 国 時間 場所 問題 仕事 生活 文化
歴史 言葉 文字 本 図書館 公園 川 山 天気 春 夏 秋 冬 朝 夜 とても 少し
好き 勉強 読書 旅行 研究 が は を に で と も の から まで です ます した
コンピューター テレビ ラジオ カメラ ホテル レストラン ニュース
""".split()

LANGUAGES = {"en": ENGLISH, "de": GERMAN, "fr": FRENCH}


class TextSource:
    """Seeded sentences, titles and paragraphs in one of the Latin-script languages."""

    def __init__(self, seed, language="en"):
        self.random = random.Random(seed)
        self.words = LANGUAGES[language]

    def word(self):
        return self.random.choice(self.words)

    def sentence(self, low=6, high=18):
        """A sentence: capitalised, an occasional comma, a full stop."""
        count = self.random.randint(low, high)
        parts = []
        for i in range(count):
            w = self.word()
            if i == 0:
                w = w[0].upper() + w[1:]
            elif i < count - 1 and self.random.random() < 0.08:
                parts[-1] += ","
            parts.append(w)
        return " ".join(parts) + "."

    def paragraph(self, low=3, high=7):
        return " ".join(self.sentence() for _ in range(self.random.randint(low, high)))

    def paragraph_of_words(self, words):
        """A paragraph of at least about `words` words."""
        parts, count = [], 0
        while count < words:
            s = self.sentence()
            parts.append(s)
            count += len(s.split())
        return " ".join(parts)

    def title(self, low=2, high=6):
        """A heading: every word capitalised, no full stop."""
        count = self.random.randint(low, high)
        return " ".join(w[0].upper() + w[1:] for w in (self.word() for _ in range(count)))

    def short_phrase(self, low=2, high=5):
        return " ".join(self.word() for _ in range(self.random.randint(low, high)))


def script_paragraph(rng, language, sentences):
    """A paragraph in Hebrew ("he"), Arabic ("ar"), Chinese ("zh") or Japanese ("ja").

    Hebrew and Arabic words are separated by spaces and sentences end with a full stop;
    Chinese and Japanese have no spaces, commas "、"/"，" and full stops "。".
    """
    if language in ("he", "ar"):
        pool = HEBREW if language == "he" else ARABIC
        return " ".join(
            " ".join(rng.choice(pool) for _ in range(rng.randint(5, 11))) + "."
            for _ in range(sentences))
    pool = CHINESE if language == "zh" else JAPANESE
    comma = "，" if language == "zh" else "、"
    text = []
    for _ in range(sentences):
        clauses = [
            "".join(rng.choice(pool) for _ in range(rng.randint(3, 6)))
            for _ in range(rng.randint(1, 3))
        ]
        text.append(comma.join(clauses) + "。")
    return "".join(text)


def script_paragraph_with_numbers(rng, language, sentences):
    """A Hebrew ("he") or Arabic ("ar") paragraph whose sentences also hold numbers and
    punctuation: a year or a count, a number in parentheses, a comma ("," in Hebrew, the
    Arabic comma "،" in Arabic) and a full stop, all typed in logical order."""
    pool = HEBREW if language == "he" else ARABIC
    comma = "," if language == "he" else "\u060c"
    text = []
    for _ in range(sentences):
        words = [rng.choice(pool) for _ in range(rng.randint(6, 11))]
        number = str(rng.choice((rng.randint(1900, 2024), rng.randint(2, 99))))
        words.insert(rng.randint(1, len(words) - 1), number)
        if rng.random() < 0.5:
            words.insert(rng.randint(1, len(words) - 1), "(%d)" % rng.randint(1, 12))
        cut = rng.randint(1, len(words) - 2)
        words[cut] += comma
        text.append(" ".join(words) + ".")
    return " ".join(text)


def write_sections(w, text, sections, paragraphs):
    """Sections of prose for any writer with heading(title, level=1) and paragraph(text):
    each a heading, `paragraphs` paragraphs, then a second-level heading and one more."""
    for _ in range(sections):
        w.heading(text.title())
        for _ in range(paragraphs):
            w.paragraph(text.paragraph())
        w.heading(text.title(), level=2)
        w.paragraph(text.paragraph())
