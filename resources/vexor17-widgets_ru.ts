<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>CmdStateLabel</name>
    <message>
        <source>queued</source>
        <translation>в очереди</translation>
    </message>
    <message>
        <source>in progress</source>
        <translation>выполняется</translation>
    </message>
    <message>
        <source>command received</source>
        <translation>команда принята</translation>
    </message>
    <message>
        <source>error occurred</source>
        <translation>ошибка</translation>
    </message>
</context>
<context>
    <name>CollapsibleGroupBox</name>
    <message>
        <source>Click the title to expand</source>
        <translation>Щёлкните заголовок, чтобы развернуть</translation>
    </message>
</context>
<context>
    <name>DataRecordingWidget</name>
    <message>
        <source>TKV Vexor-17 Server is recording raw data</source>
        <translation>Сервер ТКВ Вексор-17 записывает сырые данные</translation>
    </message>
</context>
<context>
    <name>GeneralInfoWidget</name>
    <message>
        <source>Measure cycle number</source>
        <translation>Номер цикла измерений</translation>
    </message>
    <message>
        <source>Internal time (uptime)</source>
        <translation>Внутреннее время (время работы)</translation>
    </message>
    <message>
        <source>%1 day(s) %2</source>
        <translation>%1 дн. %2</translation>
    </message>
    <message>
        <source> (%1 c/s)</source>
        <translation> (%1 ц/с)</translation>
    </message>
</context>
<context>
    <name>HistoryTableWidget</name>
    <message>
        <source>Clear history</source>
        <translation>Очистить историю</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>Save to file</source>
        <translation>Сохранить в файл</translation>
    </message>
    <message>
        <source>id</source>
        <translation>id</translation>
    </message>
    <message>
        <source>X speed, km/h</source>
        <translation>Скорость X, км/ч</translation>
    </message>
    <message>
        <source>Y speed, km/h</source>
        <translation>Скорость Y, км/ч</translation>
    </message>
    <message>
        <source>X range, m</source>
        <translation>Дальность X, м</translation>
    </message>
    <message>
        <source>Y range, m</source>
        <translation>Дальность Y, м</translation>
    </message>
    <message>
        <source>Length, m</source>
        <translation>Длина, м</translation>
    </message>
    <message>
        <source>Lane</source>
        <translation>Полоса</translation>
    </message>
    <message>
        <source>Updated</source>
        <translation>Обновлено</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>The objects history could not be saved to the file &quot;%1&quot;.</source>
        <translation>Не удалось сохранить историю объектов в файл «%1».</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be created.</source>
        <translation>Не удаётся создать папку «%1».</translation>
    </message>
</context>
<context>
    <name>ImitatorObjectWidget</name>
    <message>
        <source>km/h</source>
        <translation>км/ч</translation>
    </message>
    <message>
        <source>m</source>
        <translation>м</translation>
    </message>
    <message>
        <source>°</source>
        <translation>°</translation>
    </message>
    <message>
        <source>no&lt;br&gt;data</source>
        <translation>нет&lt;br&gt;данных</translation>
    </message>
    <message>
        <source>no data</source>
        <translation>нет данных</translation>
    </message>
</context>
<context>
    <name>ParStateLabel</name>
    <message>
        <source>value changed</source>
        <translation>значение изменено</translation>
    </message>
    <message>
        <source>queued</source>
        <translation>в очереди</translation>
    </message>
    <message>
        <source>in progress</source>
        <translation>выполняется</translation>
    </message>
    <message>
        <source>command received</source>
        <translation>команда принята</translation>
    </message>
    <message>
        <source>waiting for data</source>
        <translation>ожидание данных</translation>
    </message>
    <message>
        <source>received from radar</source>
        <translation>получено от радара</translation>
    </message>
    <message>
        <source>error occurred</source>
        <translation>ошибка</translation>
    </message>
</context>
<context>
    <name>PolygonStatsWidget</name>
    <message>
        <source>Outgoing</source>
        <translation>Попутные</translation>
    </message>
    <message>
        <source>Oncoming</source>
        <translation>Встречные</translation>
    </message>
    <message>
        <source>id</source>
        <translation>id</translation>
    </message>
    <message>
        <source>present</source>
        <translation>в зоне</translation>
    </message>
    <message>
        <source>passed</source>
        <translation>прошло</translation>
    </message>
    <message>
        <source>avg. speed</source>
        <translation>ср. скорость</translation>
    </message>
    <message>
        <source>Updated</source>
        <translation>Обновлено</translation>
    </message>
</context>
<context>
    <name>PresetButton</name>
    <message>
        <source>&amp;Rename preset</source>
        <translation>Переи&amp;меновать предустановку</translation>
    </message>
    <message>
        <source>&amp;Update preset with current values</source>
        <translation>&amp;Обновить предустановку текущими значениями</translation>
    </message>
    <message>
        <source>&amp;Delete preset</source>
        <translation>&amp;Удалить предустановку</translation>
    </message>
</context>
<context>
    <name>PresetedWidget</name>
    <message>
        <source>Preset name</source>
        <translation>Имя предустановки</translation>
    </message>
    <message>
        <source>Enter new preset name</source>
        <comment>add</comment>
        <translation>Введите новое имя предустановки</translation>
    </message>
    <message>
        <source>New preset</source>
        <translation>Новая предустановка</translation>
    </message>
    <message>
        <source>Default preset</source>
        <translation>Предустановка по умолчанию</translation>
    </message>
    <message>
        <source>Enter new preset name</source>
        <comment>rename</comment>
        <translation>Введите новое имя предустановки</translation>
    </message>
</context>
<context>
    <name>RadarStateWidget</name>
    <message>
        <source>[Wrong messages. Check selected protocol]</source>
        <translation>[Неверные сообщения. Проверьте выбранный протокол]</translation>
    </message>
    <message>
        <source>[No messages from radar]</source>
        <translation>[Нет сообщений от радара]</translation>
    </message>
    <message>
        <source>[Radar is busy now]</source>
        <translation>[Радар занят]</translation>
    </message>
    <message>
        <source>[Transmitter is off]</source>
        <translation>[Передатчик выключен]</translation>
    </message>
    <message>
        <source>[Radar is working]</source>
        <translation>[Радар работает]</translation>
    </message>
</context>
<context>
    <name>RoadConfigWidget</name>
    <message>
        <source> Road parts  </source>
        <translation> Части дороги  </translation>
    </message>
    <message>
        <source>Part</source>
        <translation>Часть</translation>
    </message>
    <message>
        <source>Width, m</source>
        <translation>Ширина, м</translation>
    </message>
    <message>
        <source> Road axis *  </source>
        <translation> Ось дороги *  </translation>
    </message>
    <message>
        <source>Y offset, m</source>
        <translation>Смещение по Y, м</translation>
    </message>
    <message>
        <source>* Road axis is a virtual line in the middle of the median strip.</source>
        <translation>* Ось дороги — воображаемая линия посередине разделительной полосы.</translation>
    </message>
    <message>
        <source> Road sections  </source>
        <translation> Участки дороги  </translation>
    </message>
    <message>
        <source>Section</source>
        <translation>Участок</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Radius, m</source>
        <translation>Радиус, м</translation>
    </message>
    <message>
        <source>Length, m **</source>
        <translation>Длина, м **</translation>
    </message>
    <message>
        <source>** Sections are measured along the road axis.</source>
        <translation>** Участки измеряются вдоль оси дороги.</translation>
    </message>
    <message>
        <source>Median strip</source>
        <translation>Разделительная полоса</translation>
    </message>
    <message>
        <source>Roadside</source>
        <translation>Обочина</translation>
    </message>
    <message>
        <source>Lane</source>
        <translation>Полоса</translation>
    </message>
    <message>
        <source>L</source>
        <translation>Л</translation>
    </message>
    <message>
        <source>R</source>
        <translation>П</translation>
    </message>
    <message>
        <source>straight</source>
        <translation>прямой</translation>
    </message>
    <message>
        <source>left curve</source>
        <translation>поворот влево</translation>
    </message>
    <message>
        <source>right curve</source>
        <translation>поворот вправо</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Предупреждение</translation>
    </message>
    <message>
        <source>All unsaved data will be lost. Continue?</source>
        <translation>Все несохранённые данные будут потеряны. Продолжить?</translation>
    </message>
</context>
<context>
    <name>RoadObjectsWidget</name>
    <message>
        <source>%1 km/h</source>
        <translation>%1 км/ч</translation>
    </message>
</context>
<context>
    <name>ServerConnectionWidget</name>
    <message>
        <source>[Connecting to %1]</source>
        <translation>[Подключение к %1]</translation>
    </message>
    <message>
        <source>[Connected to %1]</source>
        <translation>[Подключено к %1]</translation>
    </message>
    <message>
        <source>[No connection to %1]</source>
        <translation>[Нет подключения к %1]</translation>
    </message>
    <message>
        <source>[Disconnected from %1]</source>
        <translation>[Отключено от %1]</translation>
    </message>
</context>
<context>
    <name>ServerPingWidget</name>
    <message>
        <source>[Ping timeout: %1 ms]</source>
        <translation>[Время отклика: %1 мс]</translation>
    </message>
</context>
<context>
    <name>ServerProtocolWidget</name>
    <message>
        <source>[SerT]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[SerW]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServerStateWidget</name>
    <message>
        <source>[Connecting to KTNX]</source>
        <translation>[Подключение к KTNX]</translation>
    </message>
    <message>
        <source>[Opening %1]</source>
        <translation>[Открытие %1]</translation>
    </message>
    <message>
        <source>[Testing %1]</source>
        <translation>[Проверка %1]</translation>
    </message>
    <message>
        <source>Working on</source>
        <translation>Работа на</translation>
    </message>
    <message>
        <source>%1 on</source>
        <translation>%1 на</translation>
    </message>
</context>
<context>
    <name>SetPositionWidget</name>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>X offset, m</source>
        <translation>Смещение по X, м</translation>
    </message>
    <message>
        <source>Y offset, m</source>
        <translation>Смещение по Y, м</translation>
    </message>
    <message>
        <source>Height, m</source>
        <translation>Высота, м</translation>
    </message>
    <message>
        <source>Azimuth, °</source>
        <translation>Азимут, °</translation>
    </message>
    <message>
        <source>Elevation, °</source>
        <translation>Угол места, °</translation>
    </message>
    <message>
        <source>Roll, °</source>
        <translation>Крен, °</translation>
    </message>
    <message>
        <source>Get from radar</source>
        <translation>Получить с радара</translation>
    </message>
    <message>
        <source>Set to radar</source>
        <translation>Установить в радар</translation>
    </message>
</context>
<context>
    <name>WorkProfileHandler</name>
    <message>
        <source>Cannot read %1 to keep a copy of it: %2</source>
        <translation>Не удалось прочитать %1, чтобы сохранить его копию: %2</translation>
    </message>
    <message>
        <source>Cannot keep a copy of %1 as %2: %3</source>
        <translation>Не удалось сохранить копию %1 как %2: %3</translation>
    </message>
    <message>
        <source>Cannot open %1 for writing: %2</source>
        <translation>Не удалось открыть %1 для записи: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Не удалось записать %1: %2</translation>
    </message>
    <message>
        <source> (copy)</source>
        <translation> (копия)</translation>
    </message>
    <message>
        <source>Default profile</source>
        <translation>Профиль по умолчанию</translation>
    </message>
</context>
<context>
    <name>WorkProfileWidget</name>
    <message>
        <source> Saved work profiles  </source>
        <translation> Сохранённые рабочие профили  </translation>
    </message>
    <message>
        <source> Edit work profile  </source>
        <translation> Правка рабочего профиля  </translation>
    </message>
    <message>
        <source> [current]</source>
        <translation> [текущий]</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Предупреждение</translation>
    </message>
    <message>
        <source>All unsaved data will be lost. Continue?</source>
        <translation>Все несохранённые данные будут потеряны. Продолжить?</translation>
    </message>
</context>
</TS>
