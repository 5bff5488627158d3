-- Shipped class rows. Columns: class_code, class_name, parent_class_code, has_children,
-- class_level, important. Codes below 100000; the imports of older data files map their fixed
-- codes onto these rows, so codes that an import names must keep their meaning.

INSERT INTO tOrderClass (class_code, class_name, parent_class_code, has_children, class_level,
                         important) VALUES
    (1010, '现款采购', 0, 0, 1, 1),
    (2010, '现款销售', 0, 0, 1, 2);

-- Stamp classes. Version 3.5 files put their series under one class "10" with the series below
-- it; the 3.5 import maps "10" to class 2 and the series to classes 3..15, and files a user's
-- class under "10" at level 3 while every other user class keeps its old level. That makes
-- classes 2..15 siblings at level 2 under class 1, which no 3.5 class maps to.
INSERT INTO tStampClass (class_code, class_name, parent_class_code, has_children, class_level,
                         important) VALUES
    (1,  '新中国邮票', 0, 14, 1, 1),
    (2,  '纪特邮票',   1, 0,  2, 1),
    (3,  '纪念邮票',   1, 0,  2, 2),
    (4,  '特种邮票',   1, 0,  2, 3),
    (5,  '文革邮票',   1, 0,  2, 4),
    (6,  '编号邮票',   1, 0,  2, 5),
    (7,  'J字头邮票',  1, 0,  2, 6),
    (8,  'T字头邮票',  1, 0,  2, 7),
    (9,  '编年邮票',   1, 0,  2, 8),
    (10, '普通邮票',   1, 0,  2, 9),
    (11, '航空邮票',   1, 0,  2, 10),
    (12, '欠资邮票',   1, 0,  2, 11),
    (13, '军用邮票',   1, 0,  2, 12),
    (14, '小型张',     1, 0,  2, 13),
    (15, '小本票',     1, 0,  2, 14),
    (16, '邮资封片',   0, 3,  1, 2),
    (17, '邮资明信片', 16, 0, 2, 1),
    (18, '邮资信封',   16, 0, 2, 2),
    (19, '邮简',       16, 0, 2, 3);

INSERT INTO tContactClass (class_code, class_name, parent_class_code, has_children, class_level,
                           important) VALUES
    (1, '邮友',     0, 2, 1, 1),
    (2, '本地邮友', 1, 0, 2, 1),
    (3, '外地邮友', 1, 0, 2, 2),
    (4, '邮商',     0, 0, 1, 2),
    (5, '集邮公司', 0, 0, 1, 3),
    (6, '其他',     0, 0, 1, 4);

-- Units: codes 1..6 are the targets of the 3.5 unit map.
INSERT INTO tUnitClass (class_code, class_name, parent_class_code, has_children, class_level,
                        important) VALUES
    (1, '枚',     0, 0, 1, 1),
    (2, '套',     0, 0, 1, 2),
    (3, '版',     0, 0, 1, 3),
    (4, '小型张', 0, 0, 1, 4),
    (5, '小本',   0, 0, 1, 5),
    (6, '封',     0, 0, 1, 6),
    (7, '片',     0, 0, 1, 7);

-- Face-value currencies: codes 1..4 are the targets of the 3.5 money map. Face values are kept
-- in the currency's main unit (0.08 元 for eight fen), hence 元 first: a new stamp starts with
-- the first row. 旧币元 is the currency before the 1955 redenomination.
INSERT INTO tMoneyClass (class_code, class_name, parent_class_code, has_children, class_level,
                         important) VALUES
    (1, '元',     0, 0, 1, 1),
    (2, '角',     0, 0, 1, 2),
    (3, '分',     0, 0, 1, 3),
    (4, '旧币元', 0, 0, 1, 4);

-- Stamp types: codes 1..11 are the targets of the 3.5 type map.
INSERT INTO tTypeClass (class_code, class_name, parent_class_code, has_children, class_level,
                        important) VALUES
    (1,  '邮票',       0, 0, 1, 1),
    (2,  '小型张',     0, 0, 1, 2),
    (3,  '小全张',     0, 0, 1, 3),
    (4,  '小本票',     0, 0, 1, 4),
    (5,  '小版张',     0, 0, 1, 5),
    (6,  '版票',       0, 0, 1, 6),
    (7,  '首日封',     0, 0, 1, 7),
    (8,  '纪念封',     0, 0, 1, 8),
    (9,  '极限明信片', 0, 0, 1, 9),
    (10, '邮资明信片', 0, 0, 1, 10),
    (11, '邮资信封',   0, 0, 1, 11);

INSERT INTO tTheme (class_code, class_name, parent_class_code, has_children, class_level,
                    important) VALUES
    (1,  '生肖',     0, 0, 1, 1),
    (2,  '动物',     0, 0, 1, 2),
    (3,  '鸟类',     0, 0, 1, 3),
    (4,  '花卉',     0, 0, 1, 4),
    (5,  '绘画',     0, 0, 1, 5),
    (6,  '人物',     0, 0, 1, 6),
    (7,  '名胜古迹', 0, 0, 1, 7),
    (8,  '文物',     0, 0, 1, 8),
    (9,  '体育',     0, 0, 1, 9),
    (10, '科技',     0, 0, 1, 10),
    (11, '建筑',     0, 0, 1, 11),
    (12, '重大事件', 0, 0, 1, 12);
