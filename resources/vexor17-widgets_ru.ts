<?xml version='1.0' encoding='utf-8'?>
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
        <translation type="unfinished" />
    </message>
    <message>
        <source>[SerW]</source>
        <translation type="unfinished" />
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
</TS>