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
    <name>LanesBoundsGetter</name>
    <message>
        <source>not defined</source>
        <translation>не определены</translation>
    </message>
    <message>
        <source>currently being detected</source>
        <translation>определяются</translation>
    </message>
    <message>
        <source>currently being adjusted</source>
        <translation>уточняются</translation>
    </message>
    <message>
        <source>detected automatically</source>
        <translation>определены автоматически</translation>
    </message>
    <message>
        <source>defined by user configuration</source>
        <translation>заданы конфигурацией пользователя</translation>
    </message>
    <message>
        <source>unknown lanes state %1</source>
        <translation>неизвестное состояние полос %1</translation>
    </message>
    <message>
        <source>mark %1, parameter %2</source>
        <translation>отметка %1, параметр %2</translation>
    </message>
    <message>
        <source>lane mask of mark %1</source>
        <translation>маска полос отметки %1</translation>
    </message>
    <message>
        <source>lanes above 8 at mark %1</source>
        <translation>полосы выше 8 на отметке %1</translation>
    </message>
</context>
<context>
    <name>LanesBoundsWidget</name>
    <message>
        <source>Configured number of lanes</source>
        <translation>Заданное число полос</translation>
    </message>
    <message>
        <source>Detected number of lanes</source>
        <translation>Обнаруженное число полос</translation>
    </message>
    <message>
        <source>Lanes state</source>
        <translation>Состояние полос</translation>
    </message>
    <message>
        <source>All done</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>This window will close automatically soon</source>
        <translation>Это окно скоро закроется автоматически</translation>
    </message>
    <message>
        <source>Answers that could not be read: %1</source>
        <translation>Ответов, которые не удалось прочитать: %1</translation>
    </message>
    <message>
        <source>Could not read the answer: %1</source>
        <translation>Не удалось прочитать ответ: %1</translation>
    </message>
</context>
<context>
    <name>LanesConfigWidget</name>
    <message>
        <source> Detect lanes automatically *   </source>
        <translation> Определить полосы автоматически *   </translation>
    </message>
    <message>
        <source> Configure lanes manually **   </source>
        <translation> Задать полосы вручную **   </translation>
    </message>
    <message>
        <source>Number of lanes to detect</source>
        <translation>Число полос для определения</translation>
    </message>
    <message>
        <source>Begin lanes auto-detection</source>
        <translation>Начать автоопределение полос</translation>
    </message>
    <message>
        <source>Configured number of lanes</source>
        <translation>Заданное число полос</translation>
    </message>
    <message>
        <source>Clear user configuration</source>
        <translation>Очистить конфигурацию пользователя</translation>
    </message>
    <message>
        <source>Apply user configuration</source>
        <translation>Применить конфигурацию пользователя</translation>
    </message>
    <message>
        <source>Set and begin auto-detection</source>
        <translation>Задать и начать автоопределение</translation>
    </message>
    <message>
        <source>Set and apply user lanes configuration</source>
        <translation>Задать и применить конфигурацию полос пользователя</translation>
    </message>
    <message>
        <source>* Auto-detection process lasts 24 hours, with the first rough results available 1 hour after beginning.</source>
        <translation>* Автоопределение длится 24 часа; первые приблизительные результаты будут через 1 час после начала.</translation>
    </message>
    <message>
        <source>** User lanes configuration is determined by the traffic scheme specified in the &apos;View&apos; menu.</source>
        <translation>** Конфигурация полос пользователя определяется схемой движения, заданной в меню &apos;Вид&apos;.</translation>
    </message>
    <message>
        <source>All done</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>This window will close automatically soon</source>
        <translation>Это окно скоро закроется автоматически</translation>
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
</TS>
