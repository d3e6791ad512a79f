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
    <name>DiscardQuestion</name>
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
    <name>ObjectsTableWidget</name>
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
        <source>Radial speed, km/h</source>
        <translation>Радиальная скорость, км/ч</translation>
    </message>
    <message>
        <source>Range, m</source>
        <translation>Дальность, м</translation>
    </message>
    <message>
        <source>Azimuth, °</source>
        <translation>Азимут, °</translation>
    </message>
    <message>
        <source>Amplitude</source>
        <translation>Амплитуда</translation>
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
    <name>RadarTuningWidget</name>
    <message>
        <source>Frequency index</source>
        <translation>Индекс частоты</translation>
    </message>
    <message>
        <source>N/S</source>
        <translation>Н/П</translation>
    </message>
    <message>
        <source>Sensitivity threshold</source>
        <translation>Порог чувствительности</translation>
    </message>
    <message>
        <source>Get from radar</source>
        <translation>Получить от радара</translation>
    </message>
    <message>
        <source>Set to radar</source>
        <translation>Установить в радар</translation>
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
</context>
<context>
    <name>RoadObjectsWidget</name>
    <message>
        <source>%1 km/h</source>
        <translation>%1 км/ч</translation>
    </message>
</context>
<context>
    <name>SaveAndRestartWidget</name>
    <message>
        <source>Save params to flash and restart radar</source>
        <translation>Сохранить параметры во флеш-память и перезапустить радар</translation>
    </message>
    <message>
        <source>Restart radar without saving params</source>
        <translation>Перезапустить радар без сохранения параметров</translation>
    </message>
</context>
<context>
    <name>SelfDiagnosticsMessageBox</name>
    <message>
        <source>AMP1</source>
        <translation>AMP1</translation>
    </message>
    <message>
        <source>AMP2</source>
        <translation>AMP2</translation>
    </message>
    <message>
        <source>PADC</source>
        <translation>PADC</translation>
    </message>
    <message>
        <source>TRSC</source>
        <translation>TRSC</translation>
    </message>
    <message>
        <source>PLLC</source>
        <translation>PLLC</translation>
    </message>
    <message>
        <source>Radar self-diagnosis</source>
        <translation>Самодиагностика радара</translation>
    </message>
    <message>
        <source>Self-diagnosis completed.</source>
        <translation>Самодиагностика завершена.</translation>
    </message>
    <message>
        <source>Radar is functioning</source>
        <translation>Радар функционирует</translation>
    </message>
    <message>
        <source>normally</source>
        <translation>нормально</translation>
    </message>
    <message>
        <source>wrong</source>
        <translation>неправильно</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>исправен</translation>
    </message>
    <message>
        <source>bad</source>
        <translation>неисправен</translation>
    </message>
</context>
<context>
    <name>SendCommandsWidget</name>
    <message>
        <source>Hardware info</source>
        <translation>Информация об аппаратуре</translation>
    </message>
    <message>
        <source>Firmware info</source>
        <translation>Информация о прошивке</translation>
    </message>
    <message>
        <source>Imitator, type 1</source>
        <translation>Имитатор, тип 1</translation>
    </message>
    <message>
        <source>Imitator, type 2</source>
        <translation>Имитатор, тип 2</translation>
    </message>
    <message>
        <source>high accuracy</source>
        <translation>высокая точность</translation>
    </message>
    <message>
        <source>Tracked road objects issuing mode</source>
        <translation>Режим выдачи сопровождаемых объектов</translation>
    </message>
    <message>
        <source>Raw object points issuing mode</source>
        <translation>Режим выдачи сырых точек объектов</translation>
    </message>
    <message>
        <source>Both tracked and raw objects issuing mode</source>
        <translation>Режим выдачи сопровождаемых объектов и сырых точек</translation>
    </message>
    <message>
        <source>Basic</source>
        <translation>Основные</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Объекты</translation>
    </message>
    <message>
        <source>Get device info</source>
        <translation>Получить информацию об устройстве</translation>
    </message>
    <message>
        <source>Run self-diagnosis</source>
        <translation>Запустить самодиагностику</translation>
    </message>
    <message>
        <source>Switch transmitter %1</source>
        <translation>%1 передатчик</translation>
    </message>
    <message>
        <source>off</source>
        <translation>Выключить</translation>
    </message>
    <message>
        <source>Go to &apos;verification&apos; mode</source>
        <translation>Перейти в режим «поверка»</translation>
    </message>
    <message>
        <source>Switch objects issuing mode</source>
        <translation>Сменить режим выдачи объектов</translation>
    </message>
    <message>
        <source>Go to &apos;demo objects&apos; mode</source>
        <translation>Перейти в режим «демо-объекты»</translation>
    </message>
    <message>
        <source>Choose info type</source>
        <translation>Выберите вид информации</translation>
    </message>
    <message>
        <source>on</source>
        <translation>Включить</translation>
    </message>
    <message>
        <source>Choose imitator type</source>
        <translation>Выберите тип имитатора</translation>
    </message>
    <message>
        <source>Go to &apos;regular&apos; mode</source>
        <translation>Перейти в обычный режим</translation>
    </message>
    <message>
        <source>Choose objects issuing mode</source>
        <translation>Выберите режим выдачи объектов</translation>
    </message>
    <message>
        <source>Go to &apos;real objects&apos; mode</source>
        <translation>Перейти в режим «реальные объекты»</translation>
    </message>
</context>
<context>
    <name>SendFreeCommandWidget</name>
    <message>
        <source> Sending   </source>
        <translation> Отправка   </translation>
    </message>
    <message>
        <source>Param type</source>
        <translation>Тип параметра</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Действие</translation>
    </message>
    <message>
        <source>Param number</source>
        <translation>Номер параметра</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Значение</translation>
    </message>
    <message>
        <source>Get from radar</source>
        <translation>Получить от радара</translation>
    </message>
    <message>
        <source>Set to radar</source>
        <translation>Установить в радар</translation>
    </message>
    <message>
        <source>Set to radar and get back</source>
        <translation>Установить в радар и получить обратно</translation>
    </message>
    <message>
        <source> Results   </source>
        <translation> Результаты   </translation>
    </message>
    <message>
        <source>Int</source>
        <translation>Целый</translation>
    </message>
    <message>
        <source>Fixed</source>
        <translation>Фиксированная точка</translation>
    </message>
    <message>
        <source>QUEUED</source>
        <translation>В ОЧЕРЕДИ</translation>
    </message>
    <message>
        <source>SENT</source>
        <translation>ОТПРАВЛЕНА</translation>
    </message>
    <message>
        <source>ERROR (%error)</source>
        <translation>ОШИБКА (%error)</translation>
    </message>
    <message>
        <source>RECEIVED</source>
        <translation>ПРИНЯТА</translation>
    </message>
    <message>
        <source>FAILED (%error)</source>
        <translation>НЕ ВЫПОЛНЕНА (%error)</translation>
    </message>
    <message>
        <source>STATE</source>
        <translation>СОСТОЯНИЕ</translation>
    </message>
    <message>
        <source>VALUE</source>
        <translation>ЗНАЧЕНИЕ</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>&quot;%1&quot; takes a whole number from %2 to %3; the command was not sent.</source>
        <translation>Поле «%1» принимает целое число от %2 до %3; команда не отправлена.</translation>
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
        <translation>[SerT]</translation>
    </message>
    <message>
        <source>[SerW]</source>
        <translation>[SerW]</translation>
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
    <name>SetPolygonWidget</name>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>Область</translation>
    </message>
    <message>
        <source>Limits</source>
        <translation>Ограничения</translation>
    </message>
    <message>
        <source>Extra</source>
        <translation>Дополнительно</translation>
    </message>
    <message>
        <source>Vertex count</source>
        <translation>Число вершин</translation>
    </message>
    <message>
        <source>Xmin position, m</source>
        <translation>Xmin положение, м</translation>
    </message>
    <message>
        <source>Xmax position, m</source>
        <translation>Xmax положение, м</translation>
    </message>
    <message>
        <source>Ymin position, m</source>
        <translation>Ymin положение, м</translation>
    </message>
    <message>
        <source>Ymax position, m</source>
        <translation>Ymax положение, м</translation>
    </message>
    <message>
        <source>Xmin speed, m/s</source>
        <translation>Xmin скорость, м/с</translation>
    </message>
    <message>
        <source>Xmax speed, m/s</source>
        <translation>Xmax скорость, м/с</translation>
    </message>
    <message>
        <source>Ymin speed, m/s</source>
        <translation>Ymin скорость, м/с</translation>
    </message>
    <message>
        <source>Ymax speed, m/s</source>
        <translation>Ymax скорость, м/с</translation>
    </message>
    <message>
        <source>Direction X</source>
        <translation>Направление X</translation>
    </message>
    <message>
        <source>Direction Y</source>
        <translation>Направление Y</translation>
    </message>
    <message>
        <source>N/S</source>
        <translation>Н/П</translation>
    </message>
    <message>
        <source>Polygon priority</source>
        <translation>Приоритет полигона</translation>
    </message>
    <message>
        <source>Objects handling</source>
        <translation>Обработка объектов</translation>
    </message>
    <message>
        <source>    — objects tracking mode</source>
        <translation>    — режим сопровождения объектов</translation>
    </message>
    <message>
        <source>    — align tracks to lane center</source>
        <translation>    — выравнивать треки по центру полосы</translation>
    </message>
    <message>
        <source>    — count objects</source>
        <translation>    — подсчитывать объекты</translation>
    </message>
    <message>
        <source>Stat. speed averaging method</source>
        <translation>Метод усреднения скорости в статистике</translation>
    </message>
    <message>
        <source>Stat. speed sample size</source>
        <translation>Размер выборки скорости в статистике</translation>
    </message>
    <message>
        <source>NOT SUPPORTED</source>
        <translation>НЕ ПОДДЕРЖИВАЕТСЯ</translation>
    </message>
    <message>
        <source>Apply changes</source>
        <translation>Применить изменения</translation>
    </message>
    <message>
        <source>Get from radar</source>
        <translation>Получить с радара</translation>
    </message>
    <message>
        <source>Set to radar</source>
        <translation>Установить в радар</translation>
    </message>
    <message>
        <source>Reset statistics</source>
        <translation>Сбросить статистику</translation>
    </message>
    <message>
        <source>both</source>
        <translation>оба</translation>
    </message>
    <message>
        <source>outgoing</source>
        <translation>попутное</translation>
    </message>
    <message>
        <source>oncoming</source>
        <translation>встречное</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Авто</translation>
    </message>
    <message>
        <source>Track and send</source>
        <translation>Сопровождать и выдавать</translation>
    </message>
    <message>
        <source>Track but don&apos;t send</source>
        <translation>Сопровождать, но не выдавать</translation>
    </message>
    <message>
        <source>Don&apos;t track</source>
        <translation>Не сопровождать</translation>
    </message>
    <message>
        <source>Cumulative (CA)</source>
        <translation>Накопительное (CA)</translation>
    </message>
    <message>
        <source>Simple moving (SMA)</source>
        <translation>Простое скользящее (SMA)</translation>
    </message>
    <message>
        <source>Exponential (EMA)</source>
        <translation>Экспоненциальное (EMA)</translation>
    </message>
    <message>
        <source> of all polygons</source>
        <translation> всех полигонов</translation>
    </message>
    <message>
        <source>Disable limitations</source>
        <translation>Отключить ограничения</translation>
    </message>
    <message>
        <source>Enable limitations</source>
        <translation>Включить ограничения</translation>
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
    <message>
        <source>%1 could not be read when the program started (%2); it is left as it is so that the profiles it holds are not lost.</source>
        <translation>Не удалось прочитать %1 при запуске программы (%2); файл оставлен без изменений, чтобы не потерять хранящиеся в нём профили.</translation>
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
</context>
</TS>
