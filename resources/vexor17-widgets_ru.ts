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
    <name>ProjectionWidget</name>
    <message>
        <source>radar position (excluding height); camera view angle and radar mounting height are known</source>
        <translation>положения радара (без высоты); угол обзора камеры и высота установки радара известны</translation>
    </message>
    <message>
        <source>radar position (including height); camera view angle is known</source>
        <translation>положения радара (с высотой); угол обзора камеры известен</translation>
    </message>
    <message>
        <source>radar position (including height) and camera view angle</source>
        <translation>положения радара (с высотой) и угла обзора камеры</translation>
    </message>
    <message>
        <source>Selected mode: picking up</source>
        <translation>Выбран режим: подбор</translation>
    </message>
    <message>
        <source>Mark four checkpoints on the projection as far apart as possible.</source>
        <translation>Отметьте на проекции четыре контрольные точки как можно дальше друг от друга.</translation>
    </message>
    <message>
        <source>Then mark an additional point whose X-coordinate is known.</source>
        <translation>Затем отметьте дополнительную точку с известной координатой X.</translation>
    </message>
    <message>
        <source>Picking up parameters</source>
        <translation>Подбор параметров</translation>
    </message>
    <message>
        <source>Checkpoint position</source>
        <translation>Положение контрольной точки</translation>
    </message>
    <message>
        <source>Enter Y-coordinate of the checkpoint #%1, m</source>
        <translation>Введите координату Y контрольной точки №%1, м</translation>
    </message>
    <message>
        <source>Enter X-coordinate of the additional checkpoint #%1, m</source>
        <translation>Введите координату X дополнительной контрольной точки №%1, м</translation>
    </message>
    <message>
        <source>Camera horizontal view angle is %1 deg.</source>
        <translation>Горизонтальный угол обзора камеры: %1°.</translation>
    </message>
    <message>
        <source>Picked parameters</source>
        <translation>Подобранные параметры</translation>
    </message>
    <message>
        <source>Picked radar position is written into the &apos;Set radar position&apos; control.</source>
        <translation>Подобранное положение радара записано в панель «Положение радара».</translation>
    </message>
    <message>
        <source>Unable to pick up parameters.</source>
        <translation>Не удалось подобрать параметры.</translation>
    </message>
    <message>
        <source>Mark the checkpoint #%1</source>
        <translation>Отметьте контрольную точку №%1</translation>
    </message>
    <message>
        <source>Mark the additional checkpoint #%1</source>
        <translation>Отметьте дополнительную контрольную точку №%1</translation>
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
<context>
    <name>XoltConfigWidget</name>
    <message>
        <source> Camera position *  </source>
        <translation> Положение камеры *  </translation>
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
        <source>Z offset, m</source>
        <translation>Смещение по Z, м</translation>
    </message>
    <message>
        <source>Azimuth misalignment, °</source>
        <translation>Отклонение по азимуту, °</translation>
    </message>
    <message>
        <source>Altitude misalignment, °</source>
        <translation>Отклонение по углу места, °</translation>
    </message>
    <message>
        <source> Camera optics  </source>
        <translation> Оптика камеры  </translation>
    </message>
    <message>
        <source>Horizontal view angle, °</source>
        <translation>Горизонтальный угол обзора, °</translation>
    </message>
    <message>
        <source> Camera video  </source>
        <translation> Видео камеры  </translation>
    </message>
    <message>
        <source>Delay, ms</source>
        <translation>Задержка, мс</translation>
    </message>
    <message>
        <source>* relative to radar</source>
        <translation>* относительно радара</translation>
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
